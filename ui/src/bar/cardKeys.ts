// The strip's keyboard: the cards are one tab stop, the arrow keys move between them, Enter or
// Space acts as a click, and Shift+F10 or the context-menu key opens the card's menu.
export type CardKeyAction = 'next' | 'previous' | 'first' | 'last' | 'activate' | 'menu';

export function cardKeyAction(key: string, shiftKey: boolean): CardKeyAction | null {
  switch (key) {
    case 'ArrowRight':
    case 'ArrowDown':
      return 'next';
    case 'ArrowLeft':
    case 'ArrowUp':
      return 'previous';
    case 'Home':
      return 'first';
    case 'End':
      return 'last';
    case 'Enter':
    case ' ':
      return 'activate';
    case 'ContextMenu':
      return 'menu';
    case 'F10':
      return shiftKey ? 'menu' : null;
    default:
      return null;
  }
}

/** The card that takes the focus after a move from `index` of `count` cards (no wrap-around). */
export function movedFocus(index: number, action: 'next' | 'previous' | 'first' | 'last', count: number): number {
  if (count <= 0) return -1;
  switch (action) {
    case 'next':
      return Math.min(count - 1, index + 1);
    case 'previous':
      return Math.max(0, index - 1);
    case 'first':
      return 0;
    case 'last':
      return count - 1;
  }
}
