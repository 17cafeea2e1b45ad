// One card of the strip: a single window or a group card, with its header buttons,
// body, and the overlays of a swipe, a flash and a selection.
import { Lock, LockOpen, LayoutGrid, Minus, X, ArrowUp, ArrowDown, ArrowLeft, ArrowRight } from 'lucide-react';
import { Reorder, useDragControls, useMotionValue, type DragControls } from 'motion/react';
import { useEffect, type FocusEvent as ReactFocusEvent, type KeyboardEvent as ReactKeyboardEvent, type PointerEvent as ReactPointerEvent, type ReactNode } from 'react';
import { t } from '../i18n';
import { cardTitle, type DockEntry } from '../model';
import { layoutRects } from '../model/slots';
import type { DockPosition } from '../state/settings';
import { viewKey } from '../model/keys';
import type { FlashState, SwipeState } from './barController';
import { useServices } from './context';
import { cardKeyAction } from './cardKeys';

export interface CardProps {
  card: DockEntry;
  position: DockPosition;
  vertical: boolean;
  shown: boolean;
  contextActive: boolean;
  selectedPlace: number | null;
  mergeSource: boolean;
  dragSource: boolean;
  swipe: SwipeState | null;
  flash: FlashState | null;
  locked: boolean;
  noAnimation: boolean;
  dragHint: string;
  registerControls(hwnd: number, controls: DragControls | null): void;
  /** The strip's one tab stop: this card is reached by Tab, the others by the arrow keys. */
  tabStop: boolean;
  onFocusCard(hwnd: number): void;
  onMoveFocus(hwnd: number, action: 'next' | 'previous' | 'first' | 'last'): void;
}

const SPRING = { type: 'spring', stiffness: 420, damping: 38 } as const;
const INSTANT = { duration: 0 } as const;
const COMPUTER = '\u{1F4BB}';
const DESKTOP = '\u{1F5A5}\u{FE0F}';

const firstWord = (title: string) => title.split(' ')[0] ?? '';

function tooltip(card: DockEntry, shown: boolean, dragHint: string): string {
  const title = cardTitle(card);
  if (shown) return `${title}\n${t('card.tipAlone')}`;
  if (card.is_group === true) return `${title}\n${t('card.tipGroup')}`;
  if (card.is_elevated) return `${title}\n${t('card.tipAdmin')}`;
  return `${title}\n${t('card.tipOpen')}\n${dragHint}`;
}

function Badge({ card }: { card: DockEntry }) {
  if (card.is_elevated) return <span className="card-badge admin">{t('card.adminBadge')}</span>;
  if (card.is_minimized) return <span className="card-badge">{t('card.minimized')}</span>;
  return null;
}

function SingleBody({ card }: { card: DockEntry }) {
  return (
    <div className="card-body">
      {card.is_elevated && (
        <span className="card-admin-pill" title={t('card.adminPillTip')}>
          {t('card.adminPill')}
        </span>
      )}
      {card.thumbnail_base64 ? (
        <img className="card-thumb" src={card.thumbnail_base64} alt="" draggable={false} />
      ) : card.icon_base64 ? (
        <div className="card-fallback">
          <img className="card-big-icon" src={card.icon_base64} alt="" draggable={false} />
          <span className="card-fallback-title">{card.title}</span>
          <Badge card={card} />
        </div>
      ) : (
        <div className="card-fallback">
          <span className="card-big-emoji">{DESKTOP}</span>
          <span className="card-fallback-title">{card.process_name}</span>
          <Badge card={card} />
        </div>
      )}
    </div>
  );
}

function GroupBody({ card }: { card: DockEntry }) {
  const members = (card.group_items ?? []).slice(0, 4);
  const rects = layoutRects(members.length, card.group_split2_orientation ?? 'columns', card.group_variant ?? 'right');
  return (
    <div className="card-body group-miniature">
      {members.map((member, i) => {
        const [x, y, w, h] = rects[i] ?? [0, 0, 1, 1];
        return (
          <div
            key={member.hwnd}
            className="group-cell"
            title={member.title}
            style={{ left: `calc(${x * 100}% + 1.5px)`, top: `calc(${y * 100}% + 1.5px)`, width: `calc(${w * 100}% - 3px)`, height: `calc(${h * 100}% - 3px)` }}
          >
            {member.icon_base64 ? <img src={member.icon_base64} alt="" draggable={false} /> : <span>{COMPUTER}</span>}
          </div>
        );
      })}
    </div>
  );
}

const ARROWS: Record<DockPosition, typeof ArrowUp> = { top: ArrowUp, bottom: ArrowDown, left: ArrowLeft, right: ArrowRight };

export function SwipeOverlay({ swipe, position }: { swipe: SwipeState; position: DockPosition }) {
  const Arrow = ARROWS[position];
  const many = swipe.count > 1;
  const label = swipe.armed
    ? many
      ? t('dragClose.releaseMany', { count: swipe.count })
      : t('dragClose.release')
    : many
      ? t('dragClose.swipeMany', { count: swipe.count })
      : t('dragClose.swipe');
  return (
    <div
      className={`card-close-overlay toward-${position}${swipe.armed ? ' armed' : ''}`}
      style={{ ['--swipe-progress' as string]: String(swipe.progress) }}
    >
      <div className="card-close-fill" />
      <Arrow className="card-close-arrow" size={18} strokeWidth={2.5} />
      <X className="card-close-cross" size={22} strokeWidth={2.5} />
      <span className="card-close-label">{label}</span>
    </div>
  );
}

function HeaderButton(props: { className: string; title: string; pressed?: boolean; tabbable?: boolean; onClick(): void; children: ReactNode }) {
  return (
    <button
      type="button"
      tabIndex={props.tabbable ? 0 : -1}
      className={`card-mini-action ${props.className}`}
      title={props.title}
      aria-label={props.title}
      {...(props.pressed === undefined ? {} : { 'aria-pressed': props.pressed })}
      data-header-button=""
      onPointerDown={(e) => e.stopPropagation()}
      onClick={(e) => {
        e.stopPropagation();
        props.onClick();
      }}
    >
      {props.children}
    </button>
  );
}

export function Card(props: CardProps) {
  const { bar, sync, store } = useServices();
  const { card, position, vertical, shown, swipe, flash } = props;
  const controls = useDragControls();
  const { registerControls } = props;
  useEffect(() => {
    registerControls(card.hwnd, controls);
    return () => registerControls(card.hwnd, null);
  }, [registerControls, card.hwnd, controls]);

  const group = card.is_group === true;
  const members = group ? (card.group_items ?? []) : [card];
  const flashClass = flash
    ? flash.green.includes(card.hwnd)
      ? flash.blue
        ? 'active'
        : 'source'
      : flash.orange.includes(card.hwnd)
        ? 'split-off'
        : null
    : null;
  const classes = ['top-app-card'];
  if (vertical) classes.push('vertical');
  if (group) classes.push('group-card');
  if (shown) classes.push('alone-active');
  if (props.contextActive) classes.push('context-active');
  if (props.selectedPlace !== null) classes.push('multi-selected');
  if (props.mergeSource) classes.push('merge-source');
  if (swipe) classes.push('swipe-closing');
  if (props.dragSource) classes.push('drag-source');

  // The card follows the pull outward; motion values, because Reorder.Item reads x and y once.
  const pull = swipe?.pull ?? 0;
  const offsetX = useMotionValue(0);
  const offsetY = useMotionValue(0);
  useEffect(() => {
    if (vertical) offsetX.set(position === 'left' ? -pull : pull);
    else offsetY.set(position === 'top' ? -pull : pull);
  }, [offsetX, offsetY, pull, position, vertical]);

  const onPointerDown = (e: ReactPointerEvent) => {
    const onHeaderButton = (e.target as Element | null)?.closest?.('[data-header-button]') != null;
    bar.press(card, e, onHeaderButton);
  };

  const onKeyDown = (e: ReactKeyboardEvent<HTMLDivElement>) => {
    if (e.target !== e.currentTarget) return;
    const action = cardKeyAction(e.key, e.shiftKey);
    if (!action) return;
    e.preventDefault();
    if (action === 'activate') bar.click(card, { ctrl: e.ctrlKey, shift: e.shiftKey });
    else if (action === 'menu') {
      const r = e.currentTarget.getBoundingClientRect();
      bar.openMenu(card, Math.round(r.left + r.width / 2), Math.round(r.top + r.height / 2));
    } else props.onMoveFocus(card.hwnd, action);
  };

  const lockHandles = members.map((m) => m.hwnd).filter((h) => h > 0);
  const lockButton =
    lockHandles.length > 0 ? (
      <HeaderButton
        tabbable={props.tabStop}
        className={`lock${props.locked ? ' locked' : ''}`}
        title={props.locked ? t('card.unlockView') : t('card.lockView')}
        pressed={props.locked}
        onClick={() => void sync.toggleLock(card, shown)}
      >
        {props.locked ? <Lock size={12} /> : <LockOpen size={12} />}
      </HeaderButton>
    ) : null;

  return (
    <Reorder.Item
      as="div"
      value={card.hwnd}
      data-card-hwnd={card.hwnd}
      className={classes.join(' ')}
      title={tooltip(card, shown, props.dragHint)}
      dragListener={false}
      dragControls={controls}
      layout="position"
      transition={props.noAnimation ? INSTANT : SPRING}
      style={{ x: offsetX, y: offsetY, zIndex: swipe ? 4 : undefined }}
      whileTap={{ scale: 0.98 }}
      whileDrag={{ scale: 1.05, zIndex: 6, boxShadow: '0 18px 40px rgba(0,0,0,0.55)', borderColor: '#38bdf8' }}
      onPointerDown={onPointerDown}
      tabIndex={props.tabStop ? 0 : -1}
      role="button"
      aria-label={card.is_group === true ? members.map((m) => m.title).join(', ') : card.title}
      aria-pressed={shown}
      aria-haspopup="menu"
      onKeyDown={onKeyDown}
      onFocus={(e: ReactFocusEvent<HTMLDivElement>) => {
        if (e.target === e.currentTarget) props.onFocusCard(card.hwnd);
      }}
      onContextMenu={(e) => {
        e.preventDefault();
        e.stopPropagation();
        bar.openMenu(card, e.clientX, e.clientY);
      }}
    >
      <div className="card-header">
        {group ? (
          <>
            <LayoutGrid className="card-layout-icon" size={14} />
            <span className="card-title">
              {members
                .slice(0, 4)
                .map((m) => firstWord(m.title))
                .join(' • ')}
            </span>
            {lockButton}
            {!shown && (
              <HeaderButton tabbable={props.tabStop} className="close" title={t('card.ungroup')} onClick={() => store.dispatch({ type: 'UNGROUP_DOCK_ITEM', groupHwnd: card.hwnd })}>
                <X size={12} />
              </HeaderButton>
            )}
          </>
        ) : (
          <>
            {card.icon_base64 ? <img className="card-icon" src={card.icon_base64} alt="" draggable={false} /> : <span className="card-icon-emoji">{COMPUTER}</span>}
            <span className="card-title">{card.title}</span>
            {lockButton}
            {card.hwnd > 0 && (
              <HeaderButton tabbable={props.tabStop} className="min" title={t('card.minimizeTaskbar')} onClick={() => void sync.minimiseWindow(card)}>
                <Minus size={12} />
              </HeaderButton>
            )}
            <HeaderButton tabbable={props.tabStop} className="close" title={t('card.closeApp')} onClick={() => void sync.closeWindow(card.hwnd)}>
              <X size={12} />
            </HeaderButton>
          </>
        )}
      </div>
      {group ? <GroupBody card={card} /> : <SingleBody card={card} />}
      {props.selectedPlace !== null && (
        <span className="card-select-badge" title={t('card.selectedBadge')}>
          {props.selectedPlace}
        </span>
      )}
      {flashClass && <div key={flash?.key} className={`dock-detach-flash ${flashClass}`} />}
      {swipe && <SwipeOverlay swipe={swipe} position={position} />}
    </Reorder.Item>
  );
}

export const cardLockKey = (card: DockEntry): string =>
  viewKey((card.is_group === true ? (card.group_items ?? []) : [card]).map((m) => m.hwnd));
