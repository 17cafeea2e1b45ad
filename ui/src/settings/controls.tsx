// The panel's building blocks: sections, switch rows, option cards and slider rows.
import { Check } from 'lucide-react';
import type { CSSProperties, ReactNode } from 'react';
import { useServices, useSettings } from '../bar/context';
import { t } from '../i18n';
import type { Settings } from '../state/settings';
import { sliderPercent, type Option, type SliderRange } from './options';

export function Section({ title, children }: { title?: string; children: ReactNode }) {
  return (
    <section className="settings-section">
      {title && <h3 className="settings-section-title">{title}</h3>}
      {children}
    </section>
  );
}

export function SwitchRow(props: { title: string; sub: string; checked: boolean; onChange(next: boolean): void }) {
  return (
    <div className="settings-toggle-row">
      <div className="settings-row-text">
        <div className="settings-row-title">{props.title}</div>
        <div className="settings-row-sub">{props.sub}</div>
      </div>
      <button
        type="button"
        role="switch"
        aria-checked={props.checked}
        aria-label={props.title}
        className={`settings-switch${props.checked ? ' on' : ''}`}
        onClick={() => props.onChange(!props.checked)}
      >
        <span className="settings-switch-knob" />
      </button>
    </div>
  );
}

export const CheckMark = ({ colour }: { colour?: string }) => <Check className="settings-check" size={14} strokeWidth={3} {...(colour ? { color: colour } : {})} />;

/** One card of a choice (role radio): "selected" with a check mark when it is the current value. */
export function ChoiceCard(props: { selected: boolean; className: string; onPick(): void; lang?: string; children: ReactNode }) {
  return (
    <button
      type="button"
      role="radio"
      aria-checked={props.selected}
      className={`${props.className}${props.selected ? ' selected' : ''}`}
      onClick={props.onPick}
      {...(props.lang ? { lang: props.lang } : {})}
    >
      {props.selected && <CheckMark />}
      {props.children}
    </button>
  );
}

type ChoiceKey = { [K in keyof Settings]: Settings[K] extends string ? K : never }[keyof Settings];

/** A grid of option cards with label and sub line bound to one setting; `preview` draws a picture above the text. */
export function SettingCards<K extends ChoiceKey>(props: {
  setting: K;
  options: readonly Option<Settings[K] & string>[];
  cardClass: string;
  gridClass: string;
  preview?: (value: Settings[K]) => ReactNode;
}) {
  const { settings: store } = useServices();
  const value = useSettings()[props.setting];
  return (
    <div className={props.gridClass} role="radiogroup">
      {props.options.map((option) => (
        <ChoiceCard
          key={option.value}
          selected={option.value === value}
          className={props.cardClass}
          onPick={() => store.update({ [props.setting]: option.value })}
        >
          {props.preview?.(option.value)}
          <span className="option-label">{t(option.label)}</span>
          <span className="option-sub">{t(option.sub)}</span>
        </ChoiceCard>
      ))}
    </div>
  );
}

type SwitchKey = { [K in keyof Settings]: Settings[K] extends boolean ? K : never }[keyof Settings];

/** A switch row bound to one boolean setting. */
export function SettingSwitch({ setting, title, sub }: { setting: SwitchKey; title: string; sub: string }) {
  const { settings: store } = useServices();
  const checked = useSettings()[setting];
  return <SwitchRow title={t(title)} sub={t(sub)} checked={checked} onChange={(next) => store.update({ [setting]: next })} />;
}

/** A row with a preview at the left, title, sub line and current value, then its controls. */
export function PreviewRow(props: { title: string; sub: string; value: ReactNode; preview: ReactNode; children: ReactNode }) {
  return (
    <div className="settings-range-row with-preview">
      <div className="setting-preview" aria-hidden="true">
        {props.preview}
      </div>
      <div className="settings-range-main">
        <div className="settings-range-head">
          <div className="settings-row-text">
            <div className="settings-row-title">{props.title}</div>
            <div className="settings-row-sub">{props.sub}</div>
          </div>
          <div className="settings-range-value">{props.value}</div>
        </div>
        {props.children}
      </div>
    </div>
  );
}

/** Slider with step 1 and the preset chips; the default preset also reads "· Default". */
export function SliderControls(props: { range: SliderRange; value: number; defaultValue: number; label: string; onChange(value: number): void }) {
  const { range, value } = props;
  const style = { '--slider-pct': `${sliderPercent(range, value)}%` } as CSSProperties;
  return (
    <>
      <input
        type="range"
        className="settings-slider"
        min={range.min}
        max={range.max}
        step={1}
        value={value}
        aria-label={props.label}
        style={style}
        onChange={(e) => props.onChange(Number(e.currentTarget.value))}
      />
      <div className="radius-presets">
        {range.presets.map((preset) => (
          <button
            key={preset}
            type="button"
            className={`radius-preset-chip${preset === value ? ' active' : ''}`}
            onClick={() => props.onChange(preset)}
          >
            {preset === props.defaultValue ? `${preset}${range.unit} · ${t('settings.default')}` : `${preset}${range.unit}`}
          </button>
        ))}
      </div>
    </>
  );
}
