// The merge drag: the selected cards fly from their places into a fan at the
// pointer, with a counter of the windows; released unarmed they fly back.
import { AnimatePresence, motion } from 'motion/react';
import { stripCards, type DockEntry } from '../model';
import { useBarState, useModel } from './context';
import { fanPose } from './geometry';
import { cardWindows } from './selection';

const COMPUTER = '\u{1F4BB}';
const SPRING = { type: 'spring', stiffness: 520, damping: 34, mass: 0.7 } as const;
const CARD_W = 120;
const CARD_H = 84;

function MiniCard({ card }: { card: DockEntry }) {
  const windows = cardWindows(card);
  const first = windows[0];
  return (
    <>
      <div className="merge-drag-card-header">
        {first?.icon_base64 ? <img src={first.icon_base64} alt="" /> : <span>{COMPUTER}</span>}
        <span>{windows.map((w) => w.title.split(' ')[0] ?? '').join(' • ')}</span>
      </div>
      <div className="merge-drag-card-body">
        {windows.length === 1 && first?.thumbnail_base64 ? (
          <img className="merge-thumb" src={first.thumbnail_base64} alt="" />
        ) : (
          windows.map((w) => (w.icon_base64 ? <img key={w.hwnd} className="merge-icon" src={w.icon_base64} alt="" /> : <span key={w.hwnd}>{COMPUTER}</span>))
        )}
      </div>
    </>
  );
}

export function MergeDragLayer() {
  const state = useBarState();
  const model = useModel();
  const merge = state.merge;
  const strip = stripCards(model);
  const total = merge ? merge.items.reduce((sum, item) => sum + cardWindows(strip.find((c) => c.hwnd === item.hwnd) ?? ({} as DockEntry)).length, 0) : 0;
  return (
    <AnimatePresence>
      {merge && (
        <div className="merge-drag-layer">
          {merge.items.map((item, i) => {
            const card = strip.find((c) => c.hwnd === item.hwnd);
            if (!card) return null;
            const pose = fanPose(i, merge.items.length, merge.armed);
            const target = merge.returning
              ? { x: item.x - CARD_W / 2, y: item.y - CARD_H / 2, rotate: 0, scale: 1 }
              : { x: merge.pointer.x - CARD_W / 2 + pose.x, y: merge.pointer.y - CARD_H / 2 + pose.y, rotate: pose.rotate, scale: pose.scale };
            return (
              <motion.div
                key={item.hwnd}
                className="merge-drag-card"
                initial={{ x: item.x - CARD_W / 2, y: item.y - CARD_H / 2, rotate: 0, scale: 1 }}
                animate={target}
                transition={SPRING}
                style={{ zIndex: 10 + i }}
              >
                <MiniCard card={card} />
              </motion.div>
            );
          })}
          {!merge.returning && (
            <motion.div
              className="merge-drag-count-anchor"
              initial={false}
              animate={{ x: merge.pointer.x + CARD_W / 2 - 8, y: merge.pointer.y - CARD_H / 2 - 14 }}
              transition={SPRING}
            >
              <motion.div className="merge-drag-count" initial={{ scale: 0, opacity: 0 }} animate={{ scale: 1, opacity: 1 }} transition={{ delay: 0.12, ...SPRING }}>
                {total}
              </motion.div>
            </motion.div>
          )}
        </div>
      )}
    </AnimatePresence>
  );
}
