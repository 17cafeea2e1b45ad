// The launcher panel in the enlarged dock window: the search field, the recent and
// quick-launch buttons while the query is empty, and the result rows with the run-command row.
import { AppWindow, Clock, CornerDownLeft, Search, SquareTerminal, X } from 'lucide-react';
import { motion } from 'motion/react';
import { useEffect, useRef, useSyncExternalStore } from 'react';
import { useModel, useSettings } from '../bar/context';
import { registerPanel } from '../bar/panels';
import { t } from '../i18n';
import { isLightColor } from '../state/palette';
import type { DockPosition } from '../state/settings';
import { useLauncher } from './context';
import { entryIcon, quickLaunchEntries, type LauncherRow } from './search';

const FOCUS_AGAIN_MS = 120;

/** The box slides in from the bar's side. */
const ENTER_OFFSET: Record<DockPosition, { x?: number; y?: number }> = { top: { y: -12 }, bottom: { y: 12 }, left: { x: -12 }, right: { x: 12 } };

function EntryIcon({ cmd, size, icons }: { cmd: string; size: number; icons: Readonly<Record<string, string>> }) {
  const icon = entryIcon(cmd, icons);
  if (icon.kind === 'image') return <img className="launch-icon" src={icon.src} alt="" width={size} height={size} draggable={false} />;
  if (icon.kind === 'emoji') {
    return (
      <span className="launch-icon emoji" style={{ width: size, height: size, fontSize: size * 0.8 }}>
        {icon.emoji}
      </span>
    );
  }
  return <AppWindow className="launch-icon generic" size={size} />;
}

function RowContent({ row, icons }: { row: LauncherRow; icons: Readonly<Record<string, string>> }) {
  switch (row.kind) {
    case 'entry':
      return (
        <>
          <EntryIcon cmd={row.entry.cmd} size={24} icons={icons} />
          <span className="launch-result-name">{row.entry.name}</span>
          {row.recent && (
            <span className="launch-recent-tag">
              <Clock size={12} />
              {t('launch.recentTag')}
            </span>
          )}
        </>
      );
    default:
      return (
        <>
          <SquareTerminal className="launch-icon generic" size={24} />
          <span className="launch-result-name">
            {t('launch.runCmd')} <b>{row.entry.cmd}</b>
          </span>
        </>
      );
  }
}

export function Launcher() {
  const launcher = useLauncher();
  const state = useSyncExternalStore(launcher.subscribe, launcher.get, launcher.get);
  useModel();
  const settings = useSettings();
  const input = useRef<HTMLInputElement>(null);
  const list = useRef<HTMLDivElement>(null);

  // The field takes the focus at once, on the next frame and again a little later: the dock
  // window may still be getting the keyboard focus from the shell.
  useEffect(() => {
    const focus = () => input.current?.focus();
    focus();
    const frame = requestAnimationFrame(focus);
    const timer = setTimeout(focus, FOCUS_AGAIN_MS);
    return () => {
      cancelAnimationFrame(frame);
      clearTimeout(timer);
    };
  }, [state.focusSeq]);

  useEffect(() => {
    list.current?.querySelector(`[data-launch-index="${state.selected}"]`)?.scrollIntoView?.({ block: 'nearest' });
  }, [state.selected, state.query]);

  const position = settings.dockPosition;
  const rows = launcher.rows();
  const empty = state.query.trim() === '';
  const boxClasses = ['modal-box', 'launch-modal-box'];
  if (isLightColor(settings.dockBackgroundColor)) boxClasses.push('modal-light-surface');

  return (
    <div
      className={`modal-backdrop launch-backdrop backdrop-pos-${position}`}
      onPointerDown={(e) => {
        if (e.target === e.currentTarget) launcher.close();
      }}
    >
      <motion.div className={boxClasses.join(' ')} initial={{ opacity: 0, ...ENTER_OFFSET[position] }} animate={{ opacity: 1, x: 0, y: 0 }} transition={{ duration: 0.16 }}>
        <div className="modal-header">
          <span className="modal-title">{t('launch.title')}</span>
          <button type="button" className="modal-close-btn" aria-label={t('settings.done')} onClick={() => launcher.close()}>
            <X size={16} />
          </button>
        </div>
        <label className="launch-search">
          <Search size={16} />
          <input
            ref={input}
            type="text"
            value={state.query}
            placeholder={t('launch.placeholder')}
            spellCheck={false}
            autoComplete="off"
            onChange={(e) => launcher.setQuery(e.target.value)}
            onKeyDown={(e) => {
              if (launcher.onKey(e.key)) e.preventDefault();
            }}
          />
        </label>
        <div className="launch-body" ref={list}>
          {empty ? (
            <>
              {state.recent.length > 0 && (
                <section className="launch-section">
                  <div className="launch-section-title">{t('launch.recent')}</div>
                  <div className="launch-buttons">
                    {state.recent.map((entry, i) => (
                      <button key={`${i}:${entry.cmd}`} type="button" className="preset-btn launch-recent-btn" title={entry.cmd} onClick={() => launcher.launch(entry)}>
                        <EntryIcon cmd={entry.cmd} size={18} icons={state.icons} />
                        <span>{entry.name}</span>
                      </button>
                    ))}
                  </div>
                </section>
              )}
              <section className="launch-section">
                <div className="launch-section-title">{t('launch.quick')}</div>
                <div className="launch-buttons">
                  {quickLaunchEntries().map((entry) => (
                    <button key={entry.cmd} type="button" className="preset-btn" onClick={() => launcher.launch({ name: entry.name, cmd: entry.cmd })}>
                      {`${entry.emoji} ${entry.name}`}
                    </button>
                  ))}
                </div>
              </section>
            </>
          ) : (
            <div className="launch-results" role="listbox" aria-label={t('launch.title')}>
              {rows.map((row, i) => {
                const selected = i === Math.min(state.selected, rows.length - 1);
                const classes = ['launch-result-row'];
                if (row.kind === 'command') classes.push('launch-result-cmd');
                if (selected) classes.push('selected');
                return (
                  <div
                    key={`${i}:${row.kind}:${row.entry.cmd}`}
                    className={classes.join(' ')}
                    data-launch-index={i}
                    role="option"
                    aria-selected={selected}
                    onPointerMove={() => launcher.hover(i)}
                    onClick={() => launcher.choose(row)}
                  >
                    <RowContent row={row} icons={state.icons} />
                    {selected && <CornerDownLeft className="launch-enter" size={15} />}
                  </div>
                );
              })}
            </div>
          )}
          {!state.installedArrived && <div className="launch-loading">{t('launch.loading')}</div>}
        </div>
      </motion.div>
    </div>
  );
}

export function registerLauncherPanel(): void {
  registerPanel('launcher', () => <Launcher />);
}
