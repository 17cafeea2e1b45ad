// The drop overlay of a split drag: a dimmed screen below the bar with the guide line, the
// dividers where the split will be, the drop zones with the app each would hold, and a ghost
// card at the pointer.
import { motion } from 'motion/react';
import { useSyncExternalStore, type CSSProperties } from 'react';
import { useBarState, useModel, useSettings } from '../bar/context';
import { t } from '../i18n';
import { cardTitle, type DockEntry } from '../model';
import type { DockPosition } from '../state/settings';
import { useSplitDrag } from './context';
import { dropDividers, dropZones, guideKey, type Divider, type DropZone, type EdgeHint } from './zones';

const COMPUTER = '\u{1F4BB}';
const LIGHTNING = '\u26A1';
const pct = (fraction: number) => `${fraction * 100}%`;

/** The whole window except the bar, on the dock's side. */
function insetStyle(position: DockPosition): CSSProperties {
  return {
    top: position === 'top' ? 'var(--dock-height)' : 0,
    bottom: position === 'bottom' ? 'var(--dock-height)' : 0,
    left: position === 'left' ? 'var(--dock-width)' : 0,
    right: position === 'right' ? 'var(--dock-width)' : 0,
  };
}

function AppIcon({ app, size }: { app: DockEntry | null; size: number }) {
  if (app?.icon_base64) return <img className="split-app-icon" src={app.icon_base64} alt="" width={size} height={size} draggable={false} />;
  return (
    <span className="split-app-icon emoji" style={{ fontSize: size * 0.8 }}>
      {COMPUTER}
    </span>
  );
}

function Zone({ zone }: { zone: DropZone }) {
  const [x, y, w, h] = zone.rect;
  const title = zone.app ? cardTitle(zone.app) : '';
  return (
    <div
      className={`split-drop-zone ${zone.active ? 'target-active' : 'target-inactive'}`}
      data-slot={zone.slot}
      style={{ left: pct(x), top: pct(y), width: pct(w), height: pct(h) }}
    >
      <motion.div className="split-zone-inner" initial={false} animate={{ scale: zone.active ? 1 : 0.985 }} transition={{ type: 'spring', stiffness: 420, damping: 34 }}>
        <span className={`split-zone-badge ${zone.active ? 'drop-here' : 'existing'}`}>{t(zone.badge)}</span>
        <div className="split-zone-card">
          <AppIcon app={zone.app} size={28} />
          <div className="split-zone-text">
            <span className="split-zone-title">{title || t(zone.fallbackTitle)}</span>
            {zone.sub && <span className="split-zone-sub">{t(zone.sub)}</span>}
          </div>
        </div>
      </motion.div>
    </div>
  );
}

function DividerLine({ divider }: { divider: Divider }) {
  const style: CSSProperties =
    divider.axis === 'vertical'
      ? { left: pct(divider.at), top: pct(divider.from), height: pct(divider.to - divider.from) }
      : { top: pct(divider.at), left: pct(divider.from), width: pct(divider.to - divider.from) };
  return (
    <div className={`split-divider ${divider.axis}`} style={style}>
      <span className="split-divider-handle" />
    </div>
  );
}

const Hint = ({ hint }: { hint: EdgeHint }) => <span className={`split-edge-hint edge-${hint.edge}`}>{t(hint.key)}</span>;

function GhostCard({ card, x, y }: { card: DockEntry; x: number; y: number }) {
  return (
    <div className="drag-ghost-card" style={{ left: x, top: y }}>
      <div className="drag-ghost-header">
        <AppIcon app={card} size={14} />
        <span>{cardTitle(card)}</span>
      </div>
      <div className="drag-ghost-body">
        {card.thumbnail_base64 ? <img src={card.thumbnail_base64} alt="" draggable={false} /> : <span className="drag-ghost-bolt">{LIGHTNING}</span>}
      </div>
    </div>
  );
}

export function SplitOverlay() {
  const split = useSplitDrag();
  const drag = useSyncExternalStore(split.subscribe, split.get, split.get);
  const bar = useBarState();
  const model = useModel();
  const settings = useSettings();
  if (!drag || bar.splitDrag?.hwnd !== drag.hwnd) return null;
  const dragged = model.dockWindows.find((c) => c.hwnd === drag.hwnd);
  if (!dragged) return null;
  const shown = { windows: model.tiledWindows, split2: model.split2Orientation, variant: model.split3Variant };
  const zones = dropZones(shown, dragged, drag.hover);
  const { dividers, hints } = dropDividers({ count: shown.windows.length, split2: shown.split2 }, drag.hover);
  return (
    <>
      <div className="split-drag-overlay active" style={insetStyle(settings.dockPosition)}>
        <div className="split-overlay-backdrop" />
        <div className="split-zones">
          {zones.map((zone) => (
            <Zone key={zone.slot} zone={zone} />
          ))}
          {dividers.map((divider, i) => (
            <DividerLine key={`${divider.axis}-${divider.at}-${divider.from}-${i}`} divider={divider} />
          ))}
          {hints.map((hint) => (
            <Hint key={hint.edge} hint={hint} />
          ))}
        </div>
        <div className="split-top-guide">{t(guideKey(shown.windows.length))}</div>
      </div>
      <GhostCard card={dragged} x={drag.x} y={drag.y} />
    </>
  );
}
