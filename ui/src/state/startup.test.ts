import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { translate } from '../i18n';
import { fakeCalls, installFake } from '../native/fake';
import { memoryStorage } from './storage';
import { startView, type StartupHooks } from './startup';

const flush = async () => {
  for (let i = 0; i < 10; i++) await Promise.resolve();
};

describe('start-up order of the view', () => {
  beforeEach(() => vi.useFakeTimers());
  afterEach(() => vi.useRealTimers());

  function start(stored: object, hooks: Partial<StartupHooks> = {}, failShortcut = '') {
    installFake({
      handlers: {
        'shell:window_is_minimized': () => false,
        get_autostart: () => true,
        set_shortcut: (args) => {
          if (args.shortcut === failShortcut) throw new Error('shortcut already used by another action');
          return null;
        },
      },
    });
    const steps: string[] = [];
    const storage = memoryStorage({
      nimbraos_dock_settings_v1: JSON.stringify(stored),
      'nimbraos-dock-layout-v1': JSON.stringify({ entries: [{ app: { hwnd: 9, key: 'a.exe' } }], shownIndex: 0 }),
    });
    const view = startView(
      {
        prepare: () => steps.push('prepare'),
        applyLanguage: (lang) => steps.push(`language ${lang}`),
        render: (_store, saved) => steps.push(`render with ${saved?.entries.length ?? 0} saved entries`),
        firstFetch: (saved) => {
          steps.push(`first fetch (shown ${saved?.shownIndex})`);
        },
        setAutostartSwitch: (on) => steps.push(`autostart ${on}`),
        ...hooks,
      },
      { storage },
    );
    return { view, steps, storage };
  }

  const commands = () => fakeCalls().map((c) => `${c.cmd} ${JSON.stringify(c.args)}`);

  it('sends the placement, shortcut, tray and autostart commands in the start-up order', async () => {
    const { view, steps } = start({ dockPosition: 'bottom', language: 'ja', toggleDockShortcut: '', lockViewShortcut: 'Ctrl+KeyK' });
    await view.ready;
    await flush();
    expect(steps).toEqual(['prepare', 'language ja', 'render with 1 saved entries', 'first fetch (shown 0)', 'autostart true']);
    expect(commands()).toEqual([
      'set_dock_toast_rect {"rect":null}',
      'set_dock_sizes {"height":165,"width":200}',
      'dock_manager_to_top {"position":"bottom","barHeight":165}',
      'set_shortcut {"action":"toggle-dock","shortcut":null}',
      'set_shortcut {"action":"lock-view","shortcut":"Ctrl+KeyK"}',
      'set_shortcut {"action":"open-launcher","shortcut":"Ctrl+Space"}',
      `set_tray_mode ${JSON.stringify({ enabled: true, toggleLabel: translate('ja', 'tray.toggleDock'), quitLabel: translate('ja', 'tray.quit') })}`,
      'get_autostart {}',
    ]);
    expect(view.store.get().openLauncherShortcut).toBe('Ctrl+Space');

    installFake({ handlers: { 'shell:window_is_minimized': () => false } });
    await vi.advanceTimersByTimeAsync(650);
    expect(commands()).toEqual([
      'dock_manager_to_top {"position":"bottom","barHeight":165}',
      'dock_manager_to_top {"position":"bottom","barHeight":165}',
      'shell:window_is_minimized {}',
      'set_dock_appbar {"enabled":true,"position":"bottom"}',
    ]);
  });

  it('a taken first-run shortcut stores empty text; a blocked placement and a minimised dock send nothing', async () => {
    const { view } = start({ toolbarPlacement: 'side' }, { isPlacementBlocked: () => true, isDockMinimized: async () => true }, 'Ctrl+Space');
    await view.ready;
    await vi.advanceTimersByTimeAsync(700);
    expect(view.store.get()).toMatchObject({ lockViewShortcut: 'Ctrl+KeyL', openLauncherShortcut: '' });
    expect(commands().filter((c) => /dock_manager_to_top|set_dock_appbar/.test(c))).toEqual([]);
    expect(commands()).toContain('set_dock_sizes {"height":137,"width":200}');
  });

  it('re-sends tray mode on a change of trayMode or language, and clears the notice rect on stop', async () => {
    const { view } = start({});
    await view.ready;
    installFake();
    view.store.update({ itemGap: 2 });
    view.store.update({ trayMode: false });
    view.stop();
    view.store.update({ language: 'es' });
    await flush();
    expect(commands()).toEqual([
      'set_tray_mode {"enabled":false,"toggleLabel":"Show / hide Dock","quitLabel":"Quit"}',
      'set_dock_toast_rect {"rect":null}',
    ]);
  });

  it('sends the tray labels again in the new language', async () => {
    const { view } = start({});
    await view.ready;
    installFake();
    view.store.update({ language: 'es' });
    await flush();
    expect(commands()).toEqual([
      `set_tray_mode ${JSON.stringify({ enabled: true, toggleLabel: translate('es', 'tray.toggleDock'), quitLabel: translate('es', 'tray.quit') })}`,
    ]);
    expect(translate('es', 'tray.quit')).not.toBe('tray.quit');
  });

  it('a failing step is logged and the later steps still run', async () => {
    const errors = vi.spyOn(console, 'error').mockImplementation(() => undefined);
    const { view, steps } = start(
      {},
      {
        prepare: () => {
          throw new Error('identity SDK missing');
        },
        subscribeSignIn: () => Promise.reject(new Error('no auth')),
        firstFetch: () => {
          throw new Error('fetch exploded');
        },
        startWatchers: () => {
          steps.push('watchers');
        },
      },
    );
    await view.ready;
    await flush();
    expect(steps).toEqual(['language en', 'render with 1 saved entries', 'watchers', 'autostart true']);
    expect(commands()).toContain('get_autostart {}');
    expect(commands().some((c) => c.startsWith('set_tray_mode'))).toBe(true);
    expect(errors.mock.calls.map((call) => String(call[0]))).toEqual([
      '[startup] prepare failed:',
      '[startup] sign-in subscription failed:',
      '[startup] first fetch failed:',
    ]);
    errors.mockRestore();
  });

  it('stop() during an unfinished start-up sends nothing more and releases every subscription', async () => {
    let finishFetch: ((teardown: () => void) => void) | null = null;
    const released: string[] = [];
    const { view, steps } = start(
      {},
      {
        subscribeSignIn: () => () => released.push('sign-in'),
        firstFetch: () =>
          new Promise<() => void>((resolve) => {
            finishFetch = resolve;
          }),
        startWatchers: () => {
          steps.push('watchers');
          return () => released.push('watchers');
        },
      },
    );
    while (!finishFetch) await flush();
    view.stop();
    expect(released).toEqual(['sign-in']);
    const sentAtStop = commands().length;
    (finishFetch as (teardown: () => void) => void)(() => released.push('first fetch'));
    await view.ready;
    await vi.advanceTimersByTimeAsync(1000);
    expect(released).toEqual(['sign-in', 'first fetch']);
    expect(steps).not.toContain('watchers');
    expect(commands().slice(sentAtStop)).toEqual([]);
    expect(commands().filter((c) => /set_shortcut|set_tray_mode|get_autostart|set_dock_appbar/.test(c))).toEqual([]);
    expect(commands().filter((c) => c.startsWith('dock_manager_to_top'))).toHaveLength(1);
  });
});
