// The settings panel: a modal over the enlarged dock window with the five tabs in a sidebar,
// the current tab's header and body, and the footer with reset and close.
import { Check, LayoutGrid, Languages, Palette, RotateCcw, Settings as SettingsIcon, SlidersHorizontal, UserRound, X } from 'lucide-react';
import { useEffect, type ReactNode } from 'react';
import { AccountTab } from './AccountTab';
import { useSettings } from '../bar/context';
import { t } from '../i18n';
import { isLightColor } from '../state/palette';
import { isVertical } from '../state/settings';
import { AppearanceTab } from './AppearanceTab';
import { BehaviorTab } from './BehaviorTab';
import { useObserved, usePanelServices } from './context';
import { LanguageTab } from './LanguageTab';
import { LayoutTab } from './LayoutTab';
import { SETTINGS_TABS, appearanceDiffers, type SettingsTab } from './options';
import './settings.css';

const TAB_ICONS: Record<SettingsTab, ReactNode> = {
  appearance: <Palette size={16} />,
  layout: <LayoutGrid size={16} />,
  behavior: <SlidersHorizontal size={16} />,
  language: <Languages size={16} />,
  account: <UserRound size={16} />,
};

const TAB_BODIES: Record<SettingsTab, () => ReactNode> = {
  appearance: () => <AppearanceTab />,
  layout: () => <LayoutTab />,
  behavior: () => <BehaviorTab />,
  language: () => <LanguageTab />,
  account: () => <AccountTab />,
};

export function SettingsPanel() {
  const { panel } = usePanelServices();
  const { tab } = useObserved(panel);
  const settings = useSettings();
  const light = settings.settingsLightMode;
  const surface = light ? ' modal-light-surface' : isLightColor(settings.dockBackgroundColor) ? ' bar-colour-light' : '';

  // Escape closes the panel (a shortcut being recorded takes its Escape first).
  useEffect(() => {
    const onKey = (e: KeyboardEvent) => {
      if (e.key === 'Escape') panel.close();
    };
    window.addEventListener('keydown', onKey);
    return () => window.removeEventListener('keydown', onKey);
  }, [panel]);

  const close = () => panel.close();
  return (
    <div
      className={`modal-backdrop settings-fullscreen-backdrop settings-pos-${settings.dockPosition}${light ? ' settings-light-backdrop' : ''}`}
      onClick={(e) => {
        if (e.target === e.currentTarget) close();
      }}
    >
      <div className={`modal-box settings-modal-box${surface}`} role="dialog" aria-modal="true" aria-label={t('settings.title')}>
        <aside className="settings-sidebar">
          <div className="settings-brand">
            <SettingsIcon size={22} />
            <div>
              <div className="settings-brand-name">NimbraDock</div>
              <div className="settings-brand-sub">{t('settings.title')}</div>
            </div>
          </div>
          <nav className="settings-nav" aria-label={t('settings.title')}>
            {SETTINGS_TABS.map((name) => (
              <button
                key={name}
                type="button"
                className={`settings-nav-item${name === tab ? ' active' : ''}`}
                aria-current={name === tab ? 'page' : undefined}
                onClick={() => panel.showTab(name)}
              >
                {TAB_ICONS[name]}
                {t(`settings.tab.${name}`)}
              </button>
            ))}
          </nav>
          <div className="settings-layout-chip">
            {t('settings.layout')} <b>{t(isVertical(settings.dockPosition) ? 'settings.vertical' : 'settings.horizontal')}</b>
          </div>
        </aside>
        <main className="settings-main">
          <header className="settings-header">
            <h2>{t(`settings.tab.${tab}`)}</h2>
            <button type="button" className="settings-close-btn" title={t('settings.done')} aria-label={t('settings.done')} onClick={close}>
              <X size={18} />
            </button>
          </header>
          <div className="settings-body">{TAB_BODIES[tab]()}</div>
          <footer className="settings-footer">
            <div className="settings-footer-left">
              {tab === 'appearance' && appearanceDiffers(settings) && (
                <button type="button" className="settings-reset-btn" title={t('settings.resetTip')} onClick={() => panel.resetAppearance()}>
                  <RotateCcw size={14} />
                  {t('settings.default')}
                </button>
              )}
            </div>
            <div className="settings-footer-right">
              <span className="settings-autosaved">
                <Check size={14} />
                {t('settings.autoSaved')}
              </span>
              <button type="button" className="settings-done-btn" onClick={close}>
                {t('settings.done')}
              </button>
            </div>
          </footer>
        </main>
      </div>
    </div>
  );
}
