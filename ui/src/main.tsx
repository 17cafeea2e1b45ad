import { createRoot } from 'react-dom/client';
import './app.css';
import './bar/bar.css';
import './bar/preferences.css';
import './split/split.css';
import './launcher/launcher.css';
import './settings/uiStyles.css';
import { NoChannel } from './App';
import { bootView } from './boot';
import { setLanguage } from './i18n';
import { hasNativeTransport } from './native/transport';
import { loadSettings } from './state/settingsStore';
import { pageStorage } from './state/storage';

const root = document.getElementById('root');
if (root) {
  // When the page is torn down, timers stop, subscriptions go and the toast rect is cleared.
  const boot = () => {
    const booted = bootView(root);
    window.addEventListener('pagehide', () => booted.view.stop(), { once: true });
  };
  if (hasNativeTransport()) {
    boot();
  } else if (import.meta.env.DEV) {
    // The dev server runs against a demo desktop behind the in-memory fake bridge.
    void Promise.all([import('./native/demo'), import('./account/demoAccount')]).then(([{ installDemoDesktop }, { installDemoAccount }]) => {
      installDemoDesktop();
      const account = installDemoAccount(new URLSearchParams(location.search));
      const booted = bootView(root, undefined, account);
      window.addEventListener('pagehide', () => booted.view.stop(), { once: true });
      (globalThis as unknown as { __dock?: unknown }).__dock = booted.services;
    });
  } else {
    setLanguage(loadSettings(pageStorage()).language);
    root.className = 'no-channel-root';
    createRoot(root).render(<NoChannel />);
  }
}
