// "Open App" and "Collapse" / "Open last".
import { ChevronsDown, Plus, Undo2 } from 'lucide-react';
import { t } from '../i18n';
import { cardTitle } from '../model';
import { useBarState, useModel, useServices } from './context';

export function FixedActions({ stacked }: { stacked: boolean }) {
  const { bar, sync } = useServices();
  useBarState();
  useModel();
  const last = bar.openLastCard();
  return (
    <>
      <button type="button" className="top-app-card add-card" title={t('action.openAppTip')} onClick={() => bar.togglePanel('launcher')}>
        <Plus size={stacked ? 18 : 22} />
        <span>{t('action.openApp')}</span>
      </button>
      {last ? (
        <button
          type="button"
          className="top-app-card add-card collapse-card open-last"
          title={`${t('action.openLastTip')}\n${cardTitle(last)}`}
          onClick={() => void sync.openWithClick(last)}
        >
          <Undo2 size={stacked ? 18 : 22} />
          <span>{t('action.openLast')}</span>
        </button>
      ) : (
        <button type="button" className="top-app-card add-card collapse-card" title={t('action.collapseTip')} onClick={() => void sync.collapse()}>
          <ChevronsDown size={stacked ? 18 : 22} />
          <span>{t('action.collapse')}</span>
        </button>
      )}
    </>
  );
}
