// The dev server's demo account and release (?account=demo, ?update=VERSION): the browser
// sign-in answers after a moment unless cancelled, a demo identity keeps its user in the page's
// storage, and a release downloads in visible steps. Never part of a built page.
import { setFakeHandler } from '../native/fake';
import { FakeUpdater } from '../native/fakeUpdater';
import type { IdentityProvider, IdentityUser } from './identity';
import type { IdentityWebConfig } from './identityConfig';

const DEMO_USER_KEY = 'nimbradock-demo-user';
const DEMO_CONFIG: IdentityWebConfig = {
  apiKey: 'demo-api-key',
  authDomain: 'demo.invalid',
  projectId: 'demo',
  storageBucket: 'demo.invalid',
  messagingSenderId: '000000000000',
  appId: '1:000000000000:web:0',
};
const BROWSER_ANSWER_MS = 2500;

function demoIdentity(): IdentityProvider {
  const listeners = new Set<(user: IdentityUser | null) => void>();
  const stored = localStorage.getItem(DEMO_USER_KEY);
  let user: IdentityUser | null = stored ? (JSON.parse(stored) as IdentityUser) : null;
  const publish = (next: IdentityUser | null) => {
    user = next;
    if (next) localStorage.setItem(DEMO_USER_KEY, JSON.stringify(next));
    else localStorage.removeItem(DEMO_USER_KEY);
    for (const listener of listeners) listener(user);
  };
  return {
    onUserChanged(listener) {
      listeners.add(listener);
      listener(user);
      return () => listeners.delete(listener);
    },
    async signInWithGoogle() {
      const next = { displayName: 'Ada Lovelace', email: 'ada@example.com', photoURL: null, emailVerified: true };
      publish(next);
      return next;
    },
    async signOut() {
      publish(null);
    },
  };
}

function installDemoBrowserSignIn(): void {
  let cancel: (() => void) | null = null;
  setFakeHandler(
    'start_browser_google_auth',
    () =>
      new Promise((resolve, reject) => {
        const timer = setTimeout(() => resolve({ idToken: 'demo-id-token', accessToken: 'demo-access-token' }), BROWSER_ANSWER_MS);
        cancel = () => {
          clearTimeout(timer);
          reject(new Error('sign-in cancelled'));
        };
      }),
  );
  setFakeHandler('cancel_browser_google_auth', () => {
    cancel?.();
    cancel = null;
    return null;
  });
}

/** Installs what the query asks for; returns the demo identity when ?account=demo. */
export function installDemoAccount(query: URLSearchParams): { identity: IdentityProvider; identityConfig: IdentityWebConfig } | undefined {
  const version = query.get('update');
  if (version) {
    const release = new FakeUpdater({ version, chunks: Array.from({ length: 20 }, () => 512 * 1024), sizeKnown: true });
    release.chunkDelayMs = 350;
    release.install();
  }
  if (query.get('account') !== 'demo') return undefined;
  installDemoBrowserSignIn();
  return { identity: demoIdentity(), identityConfig: DEMO_CONFIG };
}
