// Layout: the dock's edge, toolbar placement, card alignment, three-column drops, the screen
// the dock is on, and the display switches.
import { useSettings } from '../bar/context';
import { t } from '../i18n';
import { webviewScreenSize } from '../native/screens';
import type { DockPosition } from '../state/settings';
import { useObserved, usePanelServices } from './context';
import { Section, SettingCards, SettingSwitch } from './controls';
import { ALIGN_OPTIONS, POSITION_OPTIONS, TOOLBAR_OPTIONS, ULTRAWIDE_OPTIONS } from './options';
import type { ScreenState } from './panelController';
import { ratioOf, screenRows, ultrawideOn } from './screenInfo';

function PositionPreview({ position }: { position: DockPosition }) {
  return (
    <span className={`pos-preview-screen pos-${position}`} aria-hidden="true">
      <span className="pos-preview-bar" />
      <span className="pos-preview-work" />
    </span>
  );
}

function ScreenInfo({ screen }: { screen: ScreenState | null }) {
  if (!screen || screen.status === 'loading') return <div className="monitor-info-line">…</div>;
  if (screen.status === 'unknown') return <div className="monitor-info-line">{t('monitor.unknown')}</div>;
  return (
    <dl className="monitor-info-list">
      {screenRows(screen.report).map(([label, value]) => (
        <div key={label} className="monitor-info-row">
          <dt>{t(label)}</dt>
          <dd>{value}</dd>
        </div>
      ))}
    </dl>
  );
}

const MODE_CARDS = 'dock-pos-card dock-click-mode-card';

export function LayoutTab() {
  const { panel } = usePanelServices();
  const { screen } = useObserved(panel);
  const { ultrawideLayout } = useSettings();
  const size = webviewScreenSize();
  const ultrawide = ultrawideOn(ultrawideLayout, size.width, size.height);
  return (
    <>
      <Section title={t('settings.position')}>
        <SettingCards
          setting="dockPosition"
          options={POSITION_OPTIONS}
          gridClass="dock-pos-grid"
          cardClass="dock-pos-card"
          preview={(position) => <PositionPreview position={position} />}
        />
      </Section>
      <Section title={t('settings.toolbarPlacement')}>
        <SettingCards setting="toolbarPlacement" options={TOOLBAR_OPTIONS} gridClass="dock-click-mode-grid" cardClass={MODE_CARDS} />
      </Section>
      <Section title={t('settings.dockAlign')}>
        <SettingCards setting="dockAlign" options={ALIGN_OPTIONS} gridClass="dock-click-mode-grid" cardClass={MODE_CARDS} />
      </Section>
      <Section title={t('settings.ultrawide')}>
        <SettingCards setting="ultrawideLayout" options={ULTRAWIDE_OPTIONS} gridClass="dock-click-mode-grid ultrawide-mode-grid" cardClass={MODE_CARDS} />
        <div className="ultrawide-status">
          {t('settings.ultrawideDetected', {
            ratio: ratioOf(size.width, size.height).toFixed(2),
            state: t(ultrawide ? 'settings.ultrawideOn' : 'settings.ultrawideOff'),
          })}
        </div>
      </Section>
      <Section title={t('settings.monitorInfo')}>
        <ScreenInfo screen={screen} />
      </Section>
      <Section title={t('settings.display')}>
        <SettingSwitch setting="autoRetileOnMove" title="settings.autoRetile" sub="settings.autoRetileSub" />
        <SettingSwitch setting="autoLockOnChange" title="settings.autoLock" sub="settings.autoLockSub" />
        <SettingSwitch setting="showDragHint" title="settings.dragHint" sub="settings.dragHintSub" />
      </Section>
    </>
  );
}
