// Language: the six languages; the whole interface switches at once.
import { useServices, useSettings } from '../bar/context';
import { LANGUAGES, t } from '../i18n';
import { ChoiceCard, Section } from './controls';

export function LanguageTab() {
  const { settings: store } = useServices();
  const { language } = useSettings();
  return (
    <Section title={t('settings.language')}>
      <div className="settings-lang-grid" role="radiogroup" aria-label={t('settings.language')}>
        {LANGUAGES.map((option) => {
          const selected = option.value === language;
          return (
            <ChoiceCard
              key={option.value}
              selected={selected}
              lang={option.value}
              className="settings-lang-card"
              onPick={() => store.update({ language: option.value })}
            >
              <span className="lang-flag" aria-hidden="true">
                {option.flag}
              </span>
              <span className="option-label">{option.label}</span>
            </ChoiceCard>
          );
        })}
      </div>
    </Section>
  );
}
