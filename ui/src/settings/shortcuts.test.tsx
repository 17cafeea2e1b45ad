import { renderToStaticMarkup } from 'react-dom/server';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { DockContext } from '../bar/context';
import { setLanguage, t } from '../i18n';
import { fakeCallsOf } from '../native/fake';
import type { Settings } from '../state/settings';
import { BehaviorTab } from './BehaviorTab';
import { PanelContext } from './context';
import { displayShortcut, recordKey, type KeyPress } from './shortcutKeys';
import type { CapturedKey } from './shortcutRegistrar';
import { panelHarness, settle, type PanelHarness } from './testing';

beforeEach(() => vi.useFakeTimers());
afterEach(() => {
  vi.useRealTimers();
  setLanguage('en');
});

const press = (code: string, mods: Partial<Omit<KeyPress, 'code'>> = {}): KeyPress => ({
  code,
  ctrlKey: false,
  altKey: false,
  shiftKey: false,
  metaKey: false,
  ...mods,
});

describe('the recorder turns a key press into shortcut text', () => {
  it.each<[string, KeyPress, ReturnType<typeof recordKey>]>([
    ['Shift alone is a modifier: nothing happens', press('ShiftLeft', { shiftKey: true }), { kind: 'ignore' }],
    ['Shift with F5', press('F5', { shiftKey: true }), { kind: 'set', shortcut: 'Shift+F5' }],
    ['Q without modifiers is ignored', press('KeyQ'), { kind: 'ignore' }],
    ['F13 without modifiers is accepted', press('F13'), { kind: 'set', shortcut: 'F13' }],
    ['F24 is the last function key', press('F24'), { kind: 'set', shortcut: 'F24' }],
    ['F25 is not a function key', press('F25'), { kind: 'ignore' }],
    ['modifiers in the fixed order Ctrl, Alt, Shift, Super', press('KeyD', { metaKey: true, shiftKey: true, altKey: true, ctrlKey: true }), { kind: 'set', shortcut: 'Ctrl+Alt+Shift+Super+KeyD' }],
    ['Escape alone keeps the shortcut', press('Escape'), { kind: 'keep' }],
    ['Backspace alone clears', press('Backspace'), { kind: 'clear' }],
    ['Delete alone clears', press('Delete'), { kind: 'clear' }],
    ['Ctrl with Backspace is a combination', press('Backspace', { ctrlKey: true }), { kind: 'set', shortcut: 'Ctrl+Backspace' }],
    ['a press without a key code is ignored', press('', { ctrlKey: true }), { kind: 'ignore' }],
    ['the right Windows key alone is a modifier', press('OSRight', { metaKey: true }), { kind: 'ignore' }],
    ['Ctrl with Space', press('Space', { ctrlKey: true }), { kind: 'set', shortcut: 'Ctrl+Space' }],
  ])('%s', (_name, key, expected) => {
    expect(recordKey(key)).toEqual(expected);
  });
});

describe('the display form of a shortcut', () => {
  it.each([
    ['Ctrl+KeyL', 'Ctrl + L'],
    ['Shift+F5', 'Shift + F5'],
    ['Super+Digit4', 'Win + 4'],
    ['Ctrl+Alt+Numpad1', 'Ctrl + Alt + Num 1'],
    ['Ctrl+NumpadAdd', 'Ctrl + Num Add'],
    ['Alt+ArrowUp', 'Alt + Up'],
    ['Ctrl+Backquote', 'Ctrl + `'],
    ['Ctrl+Minus+Equal', 'Ctrl + - + ='],
    ['Ctrl+BracketLeft', 'Ctrl + ['],
    ['Ctrl+BracketRight', 'Ctrl + ]'],
    ['Ctrl+Backslash', 'Ctrl + \\'],
    ['Ctrl+Semicolon', 'Ctrl + ;'],
    ['Ctrl+Quote', "Ctrl + '"],
    ['Ctrl+Comma', 'Ctrl + ,'],
    ['Ctrl+Period', 'Ctrl + .'],
    ['Ctrl+Slash', 'Ctrl + /'],
    ['Ctrl+Space', 'Ctrl + Space'],
    ['Ctrl+Keyboard', 'Ctrl + Keyboard'],
  ])('%s shows as %s', (text, shown) => {
    expect(displayShortcut(text)).toBe(shown);
  });
});

// ---- Registration and recording on the fake bridge ----------------------------------------------

const sentShortcuts = () => fakeCallsOf('set_shortcut').map((c) => `${String(c.args.action)}=${String(c.args.shortcut)}`);

async function started(stored: Partial<Settings>, taken: string[] = []): Promise<PanelHarness> {
  const h = panelHarness([], stored);
  for (const combination of taken) h.desktop.shell.taken.add(combination);
  await h.shortcuts.start();
  await settle();
  return h;
}

function key(code: string, mods: Partial<Omit<KeyPress, 'code'>> = {}): CapturedKey & { prevented: boolean; stopped: boolean } {
  const event = {
    ...press(code, mods),
    prevented: false,
    stopped: false,
    preventDefault() {
      event.prevented = true;
    },
    stopImmediatePropagation() {
      event.stopped = true;
    },
  };
  return event;
}

describe('registration', () => {
  it('registers the settings, then tries the first-run defaults; a taken Ctrl+Space leaves "Not set" and no error', async () => {
    const h = await started({ toggleDockShortcut: 'Ctrl+KeyD' }, ['Ctrl+Space']);
    expect(h.settings.get()).toMatchObject({ lockViewShortcut: 'Ctrl+KeyL', openLauncherShortcut: '' });
    expect(h.shortcuts.get().errors).toEqual({ 'open-launcher': null, 'toggle-dock': null, 'lock-view': null });
    expect(h.desktop.shell.registered).toEqual(new Map([['toggle-dock', 'Ctrl+KeyD'], ['lock-view', 'Ctrl+KeyL']]));
  });

  it('a stored empty text registers nothing and is never replaced by a default', async () => {
    const h = await started({ lockViewShortcut: '', openLauncherShortcut: '' });
    expect(sentShortcuts()).toEqual(['toggle-dock=null', 'open-launcher=null', 'lock-view=null']);
    expect(h.desktop.shell.registered.size).toBe(0);
  });

  it('a combination another program holds marks its row; recording another one mends it', async () => {
    const h = await started({ lockViewShortcut: 'Ctrl+KeyL', openLauncherShortcut: 'Ctrl+Space' }, ['Ctrl+KeyL']);
    expect(h.shortcuts.get().errors['lock-view']).toBe('HotKey already registered');
    h.shortcuts.toggleRecording('lock-view');
    h.shortcuts.handleKey(key('KeyK', { ctrlKey: true, altKey: true }));
    await settle();
    expect(h.settings.get().lockViewShortcut).toBe('Ctrl+Alt+KeyK');
    expect(h.shortcuts.get().errors['lock-view']).toBeNull();
    expect(h.desktop.shell.registered.get('lock-view')).toBe('Ctrl+Alt+KeyK');
  });

  it('a combination already on another action is refused on the row that asked for it', async () => {
    const h = await started({ lockViewShortcut: 'Ctrl+KeyL', openLauncherShortcut: 'Ctrl+Space' });
    h.shortcuts.toggleRecording('lock-view');
    h.shortcuts.handleKey(key('Space', { ctrlKey: true }));
    await settle();
    expect(h.settings.get().lockViewShortcut).toBe('Ctrl+Space');
    expect(h.shortcuts.get().errors).toEqual({ 'open-launcher': null, 'toggle-dock': null, 'lock-view': 'shortcut already used by another action' });
    // Clearing the other action frees the combination: the next round registers it.
    h.shortcuts.clear('open-launcher');
    await settle();
    expect(h.shortcuts.get().errors['lock-view']).toBeNull();
    expect(h.desktop.shell.registered).toEqual(new Map([['lock-view', 'Ctrl+Space']]));
  });
});

describe('recording', () => {
  it('suspends the action while recording; a modifier alone does nothing; Shift+F5 becomes the setting', async () => {
    const h = await started({ lockViewShortcut: 'Ctrl+KeyL', openLauncherShortcut: 'Ctrl+Space' });
    const before = sentShortcuts().length;
    h.shortcuts.toggleRecording('open-launcher');
    await settle();
    expect(sentShortcuts().slice(before)).toEqual(['toggle-dock=null', 'open-launcher=null', 'lock-view=Ctrl+KeyL']);
    expect(h.desktop.shell.registered.has('open-launcher')).toBe(false);

    const shift = key('ShiftLeft', { shiftKey: true });
    h.shortcuts.handleKey(shift);
    expect(shift).toMatchObject({ prevented: true, stopped: true });
    expect(h.shortcuts.get().recording).toBe('open-launcher');

    h.shortcuts.handleKey(key('F5', { shiftKey: true }));
    await settle();
    expect(h.shortcuts.get().recording).toBeNull();
    expect(h.settings.get().openLauncherShortcut).toBe('Shift+F5');
    expect(displayShortcut('Shift+F5')).toBe('Shift + F5');
    expect(h.desktop.shell.registered.get('open-launcher')).toBe('Shift+F5');
  });

  it('Escape keeps the old shortcut and registers it again; Backspace clears it', async () => {
    const h = await started({ lockViewShortcut: 'Ctrl+KeyL', openLauncherShortcut: 'Ctrl+Space' });
    h.shortcuts.toggleRecording('lock-view');
    await settle();
    expect(h.desktop.shell.registered.has('lock-view')).toBe(false);
    h.shortcuts.handleKey(key('Escape'));
    await settle();
    expect(h.settings.get().lockViewShortcut).toBe('Ctrl+KeyL');
    expect(h.desktop.shell.registered.get('lock-view')).toBe('Ctrl+KeyL');

    h.shortcuts.toggleRecording('lock-view');
    h.shortcuts.handleKey(key('Backspace'));
    await settle();
    expect(h.settings.get().lockViewShortcut).toBe('');
    expect(h.desktop.shell.registered.has('lock-view')).toBe(false);
  });

  it('pressing the recorder again stops; key presses after recording are left alone', async () => {
    const h = await started({ lockViewShortcut: 'Ctrl+KeyL', openLauncherShortcut: 'Ctrl+Space' });
    h.shortcuts.toggleRecording('toggle-dock');
    h.shortcuts.toggleRecording('toggle-dock');
    const later = key('KeyA', { ctrlKey: true });
    h.shortcuts.handleKey(later);
    expect(later.prevented).toBe(false);
    expect(h.settings.get().toggleDockShortcut).toBe('');
  });

  it('ends when the settings panel closes, and when the launcher replaces the panel', async () => {
    const h = await started({ lockViewShortcut: 'Ctrl+KeyL', openLauncherShortcut: 'Ctrl+Space' });
    h.panel.open('behavior');
    h.runFrames(2);
    h.shortcuts.toggleRecording('lock-view');
    h.panel.close();
    expect(h.shortcuts.get().recording).toBeNull();

    h.panel.open('behavior');
    h.runFrames(2);
    h.shortcuts.toggleRecording('lock-view');
    h.bar.openPanel('launcher');
    h.runFrames(2);
    expect(h.bar.get().panel).toBe('launcher');
    expect(h.shortcuts.get().recording).toBeNull();
    await settle();
    expect(h.desktop.shell.registered.get('lock-view')).toBe('Ctrl+KeyL');
  });

  it('only the answer to the latest registration of an action counts', async () => {
    const h = await started({ lockViewShortcut: 'Ctrl+KeyL', openLauncherShortcut: 'Ctrl+Space' });
    let release: (() => void) | null = null;
    h.desktop.install({
      set_shortcut: (args) => {
        if (args.shortcut === 'Ctrl+KeyJ') return new Promise((_, reject) => (release = () => reject(new Error('late failure'))));
        return null;
      },
    });
    h.settings.update({ lockViewShortcut: 'Ctrl+KeyJ' });
    await settle();
    h.settings.update({ lockViewShortcut: 'Ctrl+KeyM' });
    await settle();
    (release as (() => void) | null)?.();
    await settle();
    expect(h.shortcuts.get().errors['lock-view']).toBeNull();
  });
});

describe('the shortcut rows', () => {
  async function rows(setup: (h: PanelHarness) => void | Promise<void>) {
    const h = await started({ lockViewShortcut: 'Ctrl+KeyL', openLauncherShortcut: 'Ctrl+Space' }, ['Ctrl+KeyL']);
    await setup(h);
    return renderToStaticMarkup(
      <DockContext.Provider value={h}>
        <PanelContext.Provider value={h}>
          <BehaviorTab />
        </PanelContext.Provider>
      </DockContext.Provider>,
    ).replace(/&#x27;/g, "'");
  }

  it('show the display form, "Not set", the clear button, and the error of a failed registration', async () => {
    const html = await rows(() => undefined);
    expect(html).toContain('Ctrl + Space');
    expect(html).toContain(t('settings.shortcutNone'));
    expect(html.match(/class="shortcut-clear"/g)).toHaveLength(2);
    expect(html).toContain('class="shortcut-recorder error"');
    expect(html).toContain(t('settings.shortcutError'));
    expect(html).not.toContain(t('settings.lockViewShortcutSub'));
  });

  it('while recording the row reads "Press a key combo…", shows no error and no clear button', async () => {
    const html = await rows((h) => h.shortcuts.toggleRecording('lock-view'));
    expect(html).toContain(`class="shortcut-recorder recording"`);
    expect(html).toContain(t('settings.shortcutRecording'));
    expect(html).not.toContain(t('settings.shortcutError'));
    expect(html).toContain(t('settings.lockViewShortcutSub'));
    expect(html.match(/class="shortcut-clear"/g)).toHaveLength(1);
  });
});
