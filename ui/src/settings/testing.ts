// The settings panel, sign-in and updates on a bar harness for tests: the fake desktop, the
// fake updater, a stand-in identity provider, frames run by hand.
import type { IdentityProvider, IdentityUser } from '../account/identity';
import type { IdentityWebConfig } from '../account/identityConfig';
import { barHarness, type BarHarness } from '../dock/testing';
import { getVersion, invoke, processControl } from '../native';
import { FakeUpdater } from '../native/fakeUpdater';
import { dockScreens } from '../native/screens';
import type { WindowInfo } from '../native/types';
import { updater } from '../native/updater';
import type { Settings } from '../state/settings';
import { createPanelServices, type PanelServices } from './services';

export const TEST_IDENTITY_CONFIG: IdentityWebConfig = {
  apiKey: 'AIzaSyTestKeyTestKeyTestKeyTestKeyTest1',
  authDomain: 'nimbradock-test.firebaseapp.com',
  projectId: 'nimbradock-test',
  storageBucket: 'nimbradock-test.appspot.com',
  messagingSenderId: '123456789012',
  appId: '1:123456789012:web:abcdef0123456789',
};

/** The identity SDK's part as the view uses it, with the answers a test chooses. */
export class FakeIdentity implements IdentityProvider {
  user: IdentityUser | null = null;
  /** What signing in with the tokens does: the signed-in user, or a rejection. */
  signInResult: (idToken: string | null, accessToken: string | null) => Promise<IdentityUser> = async () => ({
    displayName: 'Ada Lovelace',
    email: 'ada@example.com',
    photoURL: 'https://example.com/ada.png',
    emailVerified: true,
  });
  signOutError: unknown = null;
  readonly credentials: Array<[string | null, string | null]> = [];
  private readonly listeners = new Set<(user: IdentityUser | null) => void>();

  onUserChanged(listener: (user: IdentityUser | null) => void): () => void {
    this.listeners.add(listener);
    listener(this.user);
    return () => this.listeners.delete(listener);
  }

  emit(user: IdentityUser | null): void {
    this.user = user;
    for (const listener of this.listeners) listener(user);
  }

  async signInWithGoogle(idToken: string | null, accessToken: string | null): Promise<IdentityUser> {
    this.credentials.push([idToken, accessToken]);
    const user = await this.signInResult(idToken, accessToken);
    this.emit(user);
    return user;
  }

  async signOut(): Promise<void> {
    if (this.signOutError !== null) throw this.signOutError;
    this.emit(null);
  }
}

export interface PanelHarness extends BarHarness, PanelServices {
  identity: FakeIdentity;
  releases: FakeUpdater;
}

export function panelHarness(
  windows: Array<Partial<WindowInfo> & { hwnd: number }> = [],
  stored: Partial<Settings> = {},
  options: { configured?: boolean } = {},
): PanelHarness {
  const h = barHarness(windows, stored);
  const releases = new FakeUpdater().install();
  const identity = new FakeIdentity();
  const configured = options.configured ?? true;
  const panels = createPanelServices({
    dock: h,
    invoke,
    identity: configured ? identity : null,
    identityConfig: configured ? TEST_IDENTITY_CONFIG : null,
    updater,
    getVersion,
    relaunch: processControl.relaunch,
    screens: dockScreens,
    keys: null,
  });
  return Object.assign(h, panels, { identity, releases });
}

/** Lets pending promise callbacks run (fake timers do not run them by themselves). */
export async function settle(rounds = 10): Promise<void> {
  for (let i = 0; i < rounds; i++) await Promise.resolve();
}

/** Every notice the bar shows from now on, in order. */
export function recordNotices(h: BarHarness): string[] {
  const seen: string[] = [];
  let last: number | null = null;
  h.bar.subscribe(() => {
    const notice = h.bar.get().notice;
    if (notice && notice.id !== last) {
      last = notice.id;
      seen.push(notice.text);
    }
  });
  return seen;
}
