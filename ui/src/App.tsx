// The page: the bar, the notice banner, the context menu, the merge drag layer and the panel
// slot, over a transparent background.
import { useEffect, useState } from 'react';
import { ContextMenu } from './bar/ContextMenu';
import { DockContext, type DockServices } from './bar/context';
import { DockBar } from './bar/DockBar';
import { MergeDragLayer } from './bar/MergeDragLayer';
import { NoticeBanner } from './bar/NoticeBanner';
import { PanelSlot } from './bar/panels';
import { t } from './i18n';
import { desktopKind } from './native';

function SimulatedBadge() {
  const [simulated, setSimulated] = useState(false);
  useEffect(() => {
    desktopKind()
      .then((kind) => setSimulated(kind === 'sim'))
      .catch(() => setSimulated(false));
  }, []);
  if (!simulated) return null;
  return (
    <span className="sim-badge" data-testid="sim-badge">
      {t('view.simulatedDesktop')}
    </span>
  );
}

export function App({ services }: { services: DockServices }) {
  return (
    <DockContext.Provider value={services}>
      <DockBar badge={<SimulatedBadge />} />
      <NoticeBanner />
      <ContextMenu />
      <MergeDragLayer />
      <PanelSlot />
    </DockContext.Provider>
  );
}

/** The page opened with no native channel at all (a plain file): it says so. */
export function NoChannel() {
  return (
    <div className="no-channel" role="alert">
      <strong>{t('view.noChannelTitle')}</strong>
      <p>{t('view.noChannel')}</p>
    </div>
  );
}
