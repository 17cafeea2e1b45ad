// The bar: structure and class names, the reorderable strip of cards, the fixed
// buttons and the toolbar in its placement. Gestures are forwarded to the bar controller.
import { LoaderCircle } from 'lucide-react';
import { Reorder, type DragControls } from 'motion/react';
import { useCallback, useEffect, useLayoutEffect, useRef, useState, type ReactNode } from 'react';
import { t } from '../i18n';
import { shownCard, stripCards } from '../model';
import { barPalette } from '../state/palette';
import { viewKey } from '../model/keys';
import { isVertical } from '../state/settings';
import { Card } from './Card';
import { movedFocus } from './cardKeys';
import { useBarState, useLockVersion, useModel, useServices, useSettings } from './context';
import { FixedActions } from './FixedActions';
import { flashScroll } from './geometry';
import { cardWindows } from './selection';
import { dragHintText, StatusLine, ToolsBlock, VerticalHeader, type AccountControls } from './Toolbar';

export interface DockBarProps {
  /** The update and account controls, when the account module provides them. */
  account?: AccountControls;
  /** Shown next to the clock (the simulated-desktop badge). */
  badge?: ReactNode;
}

export function DockBar({ account, badge }: DockBarProps) {
  const { bar, locks } = useServices();
  const state = useBarState();
  const model = useModel();
  const settings = useSettings();
  useLockVersion();
  const position = settings.dockPosition;
  const vertical = isVertical(position);
  const side = settings.toolbarPlacement === 'side';
  const palette = barPalette(settings);
  bar.rememberColour(settings.dockBackgroundColor);

  const strip = stripCards(model);
  // The strip's one tab stop: the card focused last, else the first card.
  const [focusedCard, setFocusedCard] = useState<number | null>(null);
  const tabStop = strip.some((c) => c.hwnd === focusedCard) ? focusedCard : (strip[0]?.hwnd ?? null);
  const moveFocus = useCallback((hwnd: number, action: 'next' | 'previous' | 'first' | 'last') => {
    const cards = [...(stripRef.current?.querySelectorAll<HTMLElement>('[data-card-hwnd]') ?? [])];
    const index = cards.findIndex((element) => element.dataset.cardHwnd === String(hwnd));
    const target = cards[movedFocus(index, action, cards.length)];
    if (target) {
      setFocusedCard(Number(target.dataset.cardHwnd));
      target.focus();
      target.scrollIntoView({ block: 'nearest', inline: 'nearest' });
    }
  }, []);
  const shown = shownCard(model);
  const barRef = useRef<HTMLDivElement>(null);
  const stripRef = useRef<HTMLDivElement>(null);
  const controls = useRef(new Map<number, DragControls>());
  const reorderStarted = useRef(false);

  const registerControls = useCallback((hwnd: number, value: DragControls | null) => {
    if (value) controls.current.set(hwnd, value);
    else controls.current.delete(hwnd);
  }, []);

  // Pointer moves and releases anywhere on the page belong to the running card gesture.
  useEffect(() => {
    const onMove = (e: PointerEvent) => {
      bar.move(e);
      if (!reorderStarted.current && bar.mayReorder()) {
        const hwnd = bar.get().pressed;
        const control = hwnd === null ? undefined : controls.current.get(hwnd);
        if (control) {
          reorderStarted.current = true;
          bar.beginReorder();
          control.start(e, { snapToCursor: false });
        }
      }
    };
    const onUp = (e: PointerEvent) => {
      reorderStarted.current = false;
      bar.release(e);
    };
    const onCancel = () => {
      reorderStarted.current = false;
      bar.cancelGesture();
    };
    const onKey = (e: KeyboardEvent) => {
      if (e.key === 'Escape') bar.onEscape();
    };
    const onBlur = () => bar.onBlur();
    window.addEventListener('pointermove', onMove);
    window.addEventListener('pointerup', onUp);
    window.addEventListener('pointercancel', onCancel);
    window.addEventListener('keydown', onKey);
    window.addEventListener('blur', onBlur);
    return () => {
      window.removeEventListener('pointermove', onMove);
      window.removeEventListener('pointerup', onUp);
      window.removeEventListener('pointercancel', onCancel);
      window.removeEventListener('keydown', onKey);
      window.removeEventListener('blur', onBlur);
    };
  }, [bar]);

  // The bar's rectangle for the notice placement, and card centres for the merge drag.
  useLayoutEffect(() => {
    const element = barRef.current;
    if (!element) return;
    const measure = () => {
      const r = element.getBoundingClientRect();
      bar.setBarRect({ left: r.left, top: r.top, width: r.width, height: r.height });
    };
    measure();
    bar.setCardCentre((hwnd) => {
      const card = stripRef.current?.querySelector(`[data-card-hwnd="${hwnd}"]`);
      if (!card) return null;
      const r = card.getBoundingClientRect();
      return { x: r.left + r.width / 2, y: r.top + r.height / 2 };
    });
    if (typeof ResizeObserver === 'undefined') return;
    const observer = new ResizeObserver(measure);
    observer.observe(element);
    return () => observer.disconnect();
  }, [bar, position, settings.dockHeight, settings.dockWidth, settings.toolbarPlacement]);

  // A vertical wheel scrolls a horizontal strip sideways.
  useEffect(() => {
    const element = stripRef.current;
    if (!element || vertical) return;
    const onWheel = (e: WheelEvent) => {
      if (Math.abs(e.deltaY) > Math.abs(e.deltaX)) {
        element.scrollLeft += e.deltaY;
        e.preventDefault();
      }
    };
    element.addEventListener('wheel', onWheel, { passive: false });
    return () => element.removeEventListener('wheel', onWheel);
  }, [vertical]);

  // A strip longer than the bar says so: the edge with more cards behind it fades out.
  const [more, setMore] = useState({ before: false, after: false });
  useEffect(() => {
    const element = stripRef.current;
    if (!element) return;
    const measure = () => {
      const start = vertical ? element.scrollTop : element.scrollLeft;
      const size = vertical ? element.clientHeight : element.clientWidth;
      const total = vertical ? element.scrollHeight : element.scrollWidth;
      const next = { before: start > 1, after: start + size < total - 1 };
      setMore((current) => (current.before === next.before && current.after === next.after ? current : next));
    };
    measure();
    element.addEventListener('scroll', measure, { passive: true });
    const observer = typeof ResizeObserver === 'function' ? new ResizeObserver(measure) : null;
    observer?.observe(element);
    if (element.firstElementChild) observer?.observe(element.firstElementChild);
    return () => {
      element.removeEventListener('scroll', measure);
      observer?.disconnect();
    };
  }, [vertical, strip.length]);

  // Two frames after a flash the strip scrolls the flashed cards into view.
  const flashKey = state.flash?.key;
  useEffect(() => {
    const flash = bar.get().flash;
    const element = stripRef.current;
    if (!flash || !element) return;
    let frame = requestAnimationFrame(() => {
      frame = requestAnimationFrame(() => {
        const box = element.getBoundingClientRect();
        const spans = [...flash.green, ...flash.orange].flatMap((hwnd) => {
          const card = element.querySelector(`[data-card-hwnd="${hwnd}"]`);
          if (!card) return [];
          const r = card.getBoundingClientRect();
          return vertical
            ? [{ start: r.top - box.top + element.scrollTop, end: r.bottom - box.top + element.scrollTop }]
            : [{ start: r.left - box.left + element.scrollLeft, end: r.right - box.left + element.scrollLeft }];
        });
        const current = vertical ? element.scrollTop : element.scrollLeft;
        const next = flashScroll(current, vertical ? element.clientHeight : element.clientWidth, spans, vertical);
        if (next !== current) element.scrollTo({ [vertical ? 'top' : 'left']: next, behavior: 'smooth' });
      });
    });
    return () => cancelAnimationFrame(frame);
  }, [bar, flashKey, vertical]);

  const onReorder = (order: number[]) => {
    if (state.splitDrag || state.merge) return;
    bar.store.dispatch({ type: 'REORDER_DOCK', orderedHwnds: order });
  };

  const barClasses = ['nimbraos-dock-bar', `pos-${position}`, vertical ? 'vertical' : 'horizontal'];
  if (palette.lightSurface) barClasses.push('light-surface');
  if (state.noAnimation) barClasses.push('no-animation');
  const stacked = !vertical && settings.dockHeight >= 200;
  const dragHint = dragHintText(position);
  const selection = state.selection.cards;

  const toolbar = side ? null : vertical ? <VerticalHeader {...(account ? { account } : {})} badge={badge} /> : <StatusLine {...(account ? { account } : {})} badge={badge} />;

  return (
    <div ref={barRef} className={barClasses.join(' ')} onContextMenu={(e) => e.preventDefault()}>
      {toolbar}
      <div className="dock-cards-row">
        <div
          ref={stripRef}
          className={`topbar-cards-strip-wrapper${settings.dockAlign === 'center' ? ' align-center' : ''}${more.before ? ' more-before' : ''}${more.after ? ' more-after' : ''}`}
        >
          {strip.length === 0 && !state.listed ? (
            <div className="dock-empty-state loading" role="status" aria-busy="true">
              <LoaderCircle className="dock-loading-spinner" size={16} aria-hidden="true" />
              {t('view.loadingWindows')}
            </div>
          ) : strip.length === 0 ? (
            <div className="dock-empty-state">{t('view.noWindows')}</div>
          ) : (
            <Reorder.Group
              as="div"
              axis={vertical ? 'y' : 'x'}
              values={strip.map((c) => c.hwnd)}
              onReorder={onReorder}
              className="topbar-cards-strip"
            >
              {strip.map((card) => {
                const place = selection.indexOf(card.hwnd);
                return (
                  <Card
                    key={card.hwnd}
                    card={card}
                    position={position}
                    vertical={vertical}
                    shown={shown?.hwnd === card.hwnd}
                    contextActive={state.menu?.hwnd === card.hwnd}
                    selectedPlace={place >= 0 ? place + 1 : null}
                    mergeSource={place >= 0 && state.merge !== null}
                    dragSource={state.splitDrag?.hwnd === card.hwnd}
                    swipe={state.swipe?.hwnd === card.hwnd ? state.swipe : null}
                    flash={state.flash}
                    locked={locks.isLocked(viewKey((shown?.hwnd === card.hwnd ? model.tiledWindows : cardWindows(card)).map((w) => w.hwnd)))}
                    noAnimation={state.noAnimation || state.splitDrag !== null}
                    dragHint={dragHint}
                    registerControls={registerControls}
                    tabStop={tabStop === card.hwnd}
                    onFocusCard={setFocusedCard}
                    onMoveFocus={moveFocus}
                  />
                );
              })}
            </Reorder.Group>
          )}
        </div>
        <div className={`dock-fixed-actions${stacked ? ' stack-actions' : ''}`}>
          <FixedActions stacked={stacked} />
          {side && <ToolsBlock {...(account ? { account } : {})} badge={badge} />}
        </div>
      </div>
    </div>
  );
}
