import { describe, expect, it } from 'vitest';
import { cardKeyAction, movedFocus } from './cardKeys';

describe('the strip keyboard', () => {
  it.each<[string, boolean, string | null]>([
    ['ArrowRight', false, 'next'],
    ['ArrowDown', false, 'next'],
    ['ArrowLeft', false, 'previous'],
    ['ArrowUp', false, 'previous'],
    ['Home', false, 'first'],
    ['End', false, 'last'],
    ['Enter', false, 'activate'],
    [' ', false, 'activate'],
    ['ContextMenu', false, 'menu'],
    ['F10', true, 'menu'],
    ['F10', false, null],
    ['Tab', false, null],
    ['a', false, null],
  ])('%j (Shift %s) is %s', (key, shift, action) => {
    expect(cardKeyAction(key, shift)).toBe(action);
  });

  it.each<[number, 'next' | 'previous' | 'first' | 'last', number, number]>([
    [0, 'next', 3, 1],
    [2, 'next', 3, 2],
    [0, 'previous', 3, 0],
    [2, 'previous', 3, 1],
    [1, 'first', 3, 0],
    [1, 'last', 3, 2],
    [0, 'next', 0, -1],
  ])('from card %i, %s of %i cards: card %i', (index, action, count, expected) => {
    expect(movedFocus(index, action, count)).toBe(expected);
  });
});
