// Appearance: the visual style, light modes, colour, opacities, corner radius, spacing and size,
// each with a small preview.
import { Pipette } from 'lucide-react';
import type { CSSProperties, ReactNode } from 'react';
import { useServices, useSettings } from '../bar/context';
import { t } from '../i18n';
import { isLightColor } from '../state/palette';
import { DEFAULT_SETTINGS, type NumericSettingKey, type Settings } from '../state/settings';
import { CheckMark, PreviewRow, Section, SettingCards, SettingSwitch, SliderControls, SwitchRow } from './controls';
import { COLOUR_SWATCHES, SLIDERS, UI_STYLE_OPTIONS, gapPreview, radiusPreview, sizePreview, sizeSliderKey } from './options';

function MiniScreen({ children, className = '' }: { children?: ReactNode; className?: string }) {
  return <div className={`mini-screen ${className}`}>{children}</div>;
}

function MiniCards({ gap, radius }: { gap?: number; radius?: number }) {
  const style: CSSProperties = { ...(gap !== undefined ? { gap } : {}) };
  const card: CSSProperties = radius !== undefined ? { borderRadius: radius } : {};
  return (
    <div className="mini-cards" style={style}>
      <span style={card} />
      <span style={card} />
      <span style={card} />
    </div>
  );
}

function BarPreview() {
  return (
    <MiniScreen>
      <div className="mini-bar">
        <MiniCards />
      </div>
    </MiniScreen>
  );
}

function MenuPreview({ light }: { light: boolean }) {
  return (
    <div className={`mini-menu${light ? ' light' : ''}`}>
      <span />
      <span />
      <span className="danger" />
    </div>
  );
}

function SizePreview({ settings }: { settings: Settings }) {
  const thickness = sizePreview(settings);
  const position = settings.dockPosition;
  const style: CSSProperties = position === 'left' || position === 'right' ? { width: thickness } : { height: thickness };
  return (
    <MiniScreen className={`edge-${position}`}>
      <div className="mini-edge-bar" style={style} />
    </MiniScreen>
  );
}

function ColourRow({ settings, onPick }: { settings: Settings; onPick(colour: string): void }) {
  const current = settings.dockBackgroundColor;
  return (
    <PreviewRow
      title={t('settings.bgColor')}
      sub={t('settings.bgColorSub')}
      preview={<BarPreview />}
      value={
        <span className="colour-badge">
          <span className="colour-dot" style={{ background: current }} />
          {current.toUpperCase()}
        </span>
      }
    >
      <div className="colour-swatches">
        {COLOUR_SWATCHES.map(({ colour, label }) => {
          const light = isLightColor(colour);
          const active = colour === current;
          return (
            <button
              key={colour}
              type="button"
              className={`color-swatch-btn${active ? ' active' : ''}${light ? ' light-swatch' : ''}`}
              style={{ background: colour }}
              title={`${t(label)} (${colour.toUpperCase()})`}
              aria-label={t('settings.pickColor', { name: t(label) })}
              onClick={() => onPick(colour)}
            >
              {active && <CheckMark colour={light ? '#0f172a' : '#ffffff'} />}
            </button>
          );
        })}
        <label className="custom-colour-btn" title={t('settings.customColorTip')}>
          <Pipette size={13} />
          {t('settings.custom')}
          <input type="color" aria-label={t('settings.customColorAria')} value={current} onChange={(e) => onPick(e.currentTarget.value)} />
        </label>
      </div>
    </PreviewRow>
  );
}

interface SliderRowEntry {
  key: NumericSettingKey;
  title: string;
  sub: string;
  preview: ReactNode;
}

export function AppearanceTab() {
  const { bar, settings: store } = useServices();
  const settings = useSettings();
  const light = isLightColor(settings.dockBackgroundColor);
  const sizeKey = sizeSliderKey(settings.dockPosition);
  const rows: SliderRowEntry[] = [
    { key: 'dockOpacity', title: 'settings.opacity', sub: 'settings.opacitySub', preview: <BarPreview /> },
    { key: 'menuOpacity', title: 'settings.menuOpacity', sub: 'settings.menuOpacitySub', preview: <MenuPreview light={light} /> },
    {
      key: 'itemBorderRadius',
      title: 'settings.radius',
      sub: 'settings.radiusSub',
      preview: <div className="mini-radius-card" style={{ borderRadius: radiusPreview(settings.itemBorderRadius) }} />,
    },
    { key: 'itemGap', title: 'settings.gap', sub: 'settings.gapSub', preview: <MiniCards gap={gapPreview(settings.itemGap)} /> },
    {
      key: sizeKey,
      title: sizeKey === 'dockWidth' ? 'settings.dockWidth' : 'settings.dockHeight',
      sub: 'settings.dockSizeSub',
      preview: <SizePreview settings={settings} />,
    },
  ];
  return (
    <>
      <Section title={t('settings.uiStyle')}>
        <SettingCards
          setting="uiStyle"
          options={UI_STYLE_OPTIONS}
          gridClass="settings-style-grid"
          cardClass="settings-style-card"
          preview={(value) => (
            <span className={`style-preview-box preview-${value}`} aria-hidden="true">
              <span />
              <span />
            </span>
          )}
        />
      </Section>
      <Section>
        <SwitchRow title={t('settings.dockLightMode')} sub={t('settings.dockLightModeSub')} checked={light} onChange={() => bar.toggleTheme()} />
        <SettingSwitch setting="settingsLightMode" title="settings.settingsLightMode" sub="settings.settingsLightModeSub" />
        <ColourRow settings={settings} onPick={(dockBackgroundColor) => store.update({ dockBackgroundColor })} />
        {rows.map((row) => {
          const range = SLIDERS[row.key];
          const value = settings[row.key];
          return (
            <PreviewRow key={row.key} title={t(row.title)} sub={t(row.sub)} value={`${value}${range.unit}`} preview={row.preview}>
              <SliderControls
                range={range}
                value={value}
                defaultValue={DEFAULT_SETTINGS[row.key]}
                label={t(row.title)}
                onChange={(next) => store.update({ [row.key]: next })}
              />
            </PreviewRow>
          );
        })}
      </Section>
    </>
  );
}
