// The page: the bar with the update and account controls, the notice banner, the context
// menu, the merge drag layer, the split drop overlay and the panel slot, over a transparent
// background.
import { MotionConfig } from 'motion/react';
import { useEffect, useState } from 'react';
import { AccountDockBar } from './settings/AccountControls';
import { ContextMenu } from './bar/ContextMenu';
import { MergeDragLayer } from './bar/MergeDragLayer';
import { NoticeBanner } from './bar/NoticeBanner';
import { useSettings } from './bar/context';
import { PanelSlot } from './bar/panels';
import { DockProvider } from './dock/DockProvider';
import type { DockServices } from './dock/services';
import { SplitOverlay } from './split/SplitOverlay';
import { t } from './i18n';
import { desktopKind } from './native';
import { PanelContext } from './settings/context';
import type { PanelServices } from './settings/services';

function SimulatedBadge() {
  // Read so the badge is drawn again, in the new language, when the language changes.
  useSettings();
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

export function App({ services, panels }: { services: DockServices; panels: PanelServices }) {
  return (
    <DockProvider services={services}>
      {/* With reduced motion asked for, the springs and slides end at once in the same places. */}
      <MotionConfig reducedMotion="user">
        <PanelContext.Provider value={panels}>
          <AccountDockBar badge={<SimulatedBadge />} />
          <NoticeBanner />
          <ContextMenu />
          <MergeDragLayer />
          <SplitOverlay />
          <PanelSlot />
        </PanelContext.Provider>
      </MotionConfig>
    </DockProvider>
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
