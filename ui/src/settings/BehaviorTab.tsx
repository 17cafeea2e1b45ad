// Behavior: the click mode, tray mode and autostart, the three global shortcuts with their
// recorder, and the hidden applications.
import { AppWindow, Eye, Keyboard, X } from 'lucide-react';
import { useSettings } from '../bar/context';
import { t } from '../i18n';
import { useObserved, usePanelServices } from './context';
import { Section, SettingCards, SettingSwitch, SwitchRow } from './controls';
import { CLICK_MODE_OPTIONS } from './options';
import { SHORTCUT_ROWS, displayShortcut, type ShortcutRow } from './shortcutKeys';

function ShortcutRowView({ row }: { row: ShortcutRow }) {
  const { shortcuts } = usePanelServices();
  const { recording, errors } = useObserved(shortcuts);
  const settings = useSettings();
  const value = settings[row.setting];
  const isRecording = recording === row.action;
  const failed = errors[row.action] !== null && !isRecording;
  const label = isRecording ? t('settings.shortcutRecording') : value ? displayShortcut(value) : t('settings.shortcutNone');
  return (
    <div className="settings-toggle-row settings-shortcut-row">
      <div className="settings-row-text">
        <div className="settings-row-title">{t(row.title)}</div>
        <div className={`settings-row-sub${failed ? ' error' : ''}`} {...(failed ? { title: errors[row.action] ?? '' } : {})}>
          {failed ? t('settings.shortcutError') : t(row.sub)}
        </div>
      </div>
      <div className="shortcut-controls">
        <button
          type="button"
          className={`shortcut-recorder${isRecording ? ' recording' : ''}${failed ? ' error' : ''}`}
          aria-pressed={isRecording}
          onClick={() => shortcuts.toggleRecording(row.action)}
        >
          <Keyboard size={13} />
          {label}
        </button>
        {value && !isRecording && (
          <button
            type="button"
            className="shortcut-clear"
            title={t('settings.shortcutClear')}
            aria-label={t('settings.shortcutClear')}
            onClick={() => shortcuts.clear(row.action)}
          >
            <X size={13} />
          </button>
        )}
      </div>
    </div>
  );
}

function HiddenApps() {
  const { panel } = usePanelServices();
  const settings = useSettings();
  if (settings.ignoredApps.length === 0) return <div className="settings-toggle-row ignored-apps-empty">{t('settings.ignoredAppsEmpty')}</div>;
  return (
    <>
      {settings.ignoredApps.map((app) => (
        <div key={app.key} className="ignored-app-row">
          {app.icon ? <img className="ignored-app-icon" src={app.icon} alt="" /> : <AppWindow className="ignored-app-icon" size={22} />}
          <div className="settings-row-text">
            <div className="settings-row-title">{app.name}</div>
            <div className="settings-row-sub ignored-app-key" title={app.key}>
              {app.key}
            </div>
          </div>
          <button type="button" className="ignored-app-restore" onClick={() => panel.restoreHiddenApp(app.key)}>
            <Eye size={13} />
            {t('settings.ignoredAppRestore')}
          </button>
        </div>
      ))}
    </>
  );
}

export function BehaviorTab() {
  const { panel } = usePanelServices();
  const { autostart } = useObserved(panel);
  return (
    <>
      <Section title={t('settings.clickMode')}>
        <SettingCards setting="dockClickMode" options={CLICK_MODE_OPTIONS} gridClass="dock-click-mode-grid" cardClass="dock-pos-card dock-click-mode-card" />
      </Section>
      <Section title={t('settings.system')}>
        <SettingSwitch setting="trayMode" title="settings.trayMode" sub="settings.trayModeSub" />
        <SwitchRow title={t('settings.autostart')} sub={t('settings.autostartSub')} checked={autostart} onChange={(enabled) => void panel.setAutostart(enabled)} />
      </Section>
      <Section title={t('settings.shortcuts')}>
        {SHORTCUT_ROWS.map((row) => (
          <ShortcutRowView key={row.action} row={row} />
        ))}
      </Section>
      <Section title={t('settings.ignoredApps')}>
        <HiddenApps />
      </Section>
    </>
  );
}
