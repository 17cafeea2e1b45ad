import { renderToStaticMarkup } from 'react-dom/server';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { DockContext } from '../bar/context';
import { setLanguage, t } from '../i18n';
import { fakeCallsOf } from '../native/fake';
import { PanelContext } from '../settings/context';
import { TEST_IDENTITY_CONFIG, panelHarness, recordNotices, settle, type PanelHarness } from '../settings/testing';
import { AccountDockBar } from '../settings/AccountControls';
import { AccountTab } from '../settings/AccountTab';
import { accountInitial, accountName, type IdentityUser } from './identity';
import { signInErrorMessage } from './signInErrors';

beforeEach(() => vi.useFakeTimers());
afterEach(() => {
  vi.useRealTimers();
  setLanguage('en');
});


/** A harness whose browser sign-in waits until the test answers or the user cancels. */
function withBrowser(configured = true) {
  const h = panelHarness([{ hwnd: 1 }], {}, { configured });
  const shown = recordNotices(h);
  h.signIn.start();
  const browser: { answer(reply: unknown): void; fail(error: string): void } = { answer: () => undefined, fail: () => undefined };
  h.desktop.install({
    start_browser_google_auth: () =>
      new Promise((resolve, reject) => {
        browser.answer = resolve;
        browser.fail = (text) => reject(new Error(text));
      }),
    cancel_browser_google_auth: () => {
      browser.fail('sign-in cancelled');
      return null;
    },
  });
  return { h, shown, browser };
}

const ADA: IdentityUser = { displayName: 'Ada Lovelace', email: 'ada@example.com', photoURL: 'https://example.com/ada.png', emailVerified: true };

function html(h: PanelHarness, node: React.ReactNode): string {
  return renderToStaticMarkup(
    <DockContext.Provider value={h}>
      <PanelContext.Provider value={h}>{node}</PanelContext.Provider>
    </DockContext.Provider>,
  ).replace(/&#x27;/g, "'");
}

describe('sign-in through the system browser', () => {
  it('closes the panel, shrinks after a frame, opens the browser with the configuration, and greets the user', async () => {
    const { h, shown, browser } = withBrowser();
    h.panel.open('account');
    h.runFrames(2);
    const signing = h.signIn.signIn();
    expect(h.bar.get().panel).toBeNull();
    expect(h.signIn.get().signingIn).toBe(true);
    expect(shown).toEqual([t('notice.browserOpened')]);
    h.runFrames(1);
    expect(h.sent('set_dock_expanded').at(-1)).toEqual({ expanded: false, barHeight: 165, position: 'top' });
    expect(fakeCallsOf('start_browser_google_auth')[0]?.args).toEqual({ config: TEST_IDENTITY_CONFIG });

    void h.signIn.signIn();
    expect(fakeCallsOf('start_browser_google_auth')).toHaveLength(1);

    browser.answer({ idToken: 'id-1', accessToken: null, email: 'ada@example.com', displayName: 'Ada Lovelace' });
    await signing;
    expect(h.identity.credentials).toEqual([['id-1', null]]);
    expect(shown.at(-1)).toBe(t('notice.signedIn', { name: 'Ada Lovelace' }));
    expect(h.signIn.get()).toMatchObject({ signingIn: false, error: null, user: ADA });
  });

  it.each<[string, Partial<IdentityUser>, string]>([
    ['the display name', {}, 'Ada Lovelace'],
    ['the e-mail without a display name', { displayName: null }, 'ada@example.com'],
    ['"Success" without either', { displayName: null, email: null }, 'Success'],
  ])('the greeting names %s', async (_name, user, name) => {
    const { h, shown, browser } = withBrowser();
    h.identity.signInResult = async () => ({ ...ADA, ...user });
    const signing = h.signIn.signIn();
    browser.answer({ idToken: 'id', accessToken: 'access' });
    await signing;
    expect(shown.at(-1)).toBe(t('notice.signedIn', { name }));
  });

  it('the account control cancels a sign-in waiting in the browser: only the cancelled notice', async () => {
    const { h, shown } = withBrowser();
    const signing = h.signIn.signIn();
    await settle();
    const bar = html(h, <AccountDockBar />);
    expect(bar).toContain(`aria-label="${t('auth.cancelSignIn')}"`);
    expect(bar).toContain(`title="${t('auth.waiting')}"`);
    h.signIn.cancel();
    await signing;
    expect(fakeCallsOf('cancel_browser_google_auth')).toHaveLength(1);
    expect(shown.at(-1)).toBe(t('fb.cancelled'));
    expect(h.signIn.get()).toMatchObject({ signingIn: false, error: null });
    expect(h.bar.get().panel).toBeNull();
  });

  it('a reply without tokens opens the account tab with "No Google credential"', async () => {
    const { h, browser } = withBrowser();
    const errors = vi.spyOn(console, 'error').mockImplementation(() => undefined);
    const signing = h.signIn.signIn();
    h.runFrames(1);
    browser.answer({ idToken: null, accessToken: '', email: 'x@example.com' });
    await signing;
    h.runFrames(2);
    expect(h.identity.credentials).toEqual([]);
    expect(h.signIn.get().error).toBe(t('fb.noCredential'));
    expect(h.bar.get().panel).toBe('settings');
    expect(h.panel.get().tab).toBe('account');
    expect(html(h, <AccountTab />)).toContain(`role="alert">${t('fb.noCredential')}<`);
    errors.mockRestore();
  });

  it('a failure of the native command passes on through the error map', async () => {
    const { h, browser } = withBrowser();
    const errors = vi.spyOn(console, 'error').mockImplementation(() => undefined);
    const signing = h.signIn.signIn();
    browser.fail('sign-in timed out');
    await signing;
    expect(h.signIn.get().error).toBe('sign-in timed out');
    errors.mockRestore();
  });

  it('without the identity configuration the button is off and says so', () => {
    const { h } = withBrowser(false);
    const tab = html(h, <AccountTab />);
    expect(tab).toContain(t('auth.notConfigured'));
    expect(tab).toMatch(/<button type="button" class="google-sign-in-btn" disabled="">/);
    void h.signIn.signIn();
    expect(fakeCallsOf('start_browser_google_auth')).toEqual([]);
  });
});

describe('the error map', () => {
  const host = 'app';
  it.each<[string, unknown, string]>([
    ['cancelled by the user', { code: 'auth/cancelled-by-user' }, t('fb.cancelled')],
    ['popup closed', { code: 'auth/popup-closed-by-user', message: 'closed' }, t('fb.cancelled')],
    ['popup request cancelled', { code: 'auth/cancelled-popup-request' }, t('fb.cancelled')],
    ['popup blocked', { code: 'auth/popup-blocked' }, t('fb.popupBlocked')],
    ['unauthorized domain', { code: 'auth/unauthorized-domain' }, t('fb.unauthorizedDomain', { host: 'app' })],
    ['operation not allowed', { code: 'auth/operation-not-allowed' }, t('fb.notEnabled')],
    ['network failure', { code: 'auth/network-request-failed' }, t('fb.network')],
    ['disabled user', { code: 'auth/user-disabled' }, t('fb.disabled')],
    ['a text', 'something odd', 'something odd'],
    ['another code with a message', { code: 'auth/invalid-credential', message: 'Firebase: Error.' }, 'Firebase: Error. (auth/invalid-credential)'],
    ['another code without a message', { code: 'auth/internal-error' }, `${t('fb.failed')} (auth/internal-error)`],
    ['a plain error', new Error('boom'), 'boom'],
    ['nothing useful', null, t('fb.failed')],
    ['a code that names an object property', { code: 'constructor' }, `${t('fb.failed')} (constructor)`],
  ])('%s', (_name, error, message) => {
    expect(signInErrorMessage(error, host)).toBe(message);
  });

  it('the unauthorized domain without a host names "the current domain"', () => {
    expect(signInErrorMessage({ code: 'auth/unauthorized-domain' }, '')).toBe(t('fb.unauthorizedDomain', { host: t('fb.currentDomain') }));
  });

  it.each<[string, boolean]>([
    ['auth/popup-closed-by-user', true],
    ['auth/network-request-failed', false],
  ])('an SDK failure %s: notice only when it is a cancellation', async (code, cancellation) => {
    const { h, shown, browser } = withBrowser();
    const errors = vi.spyOn(console, 'error').mockImplementation(() => undefined);
    h.identity.signInResult = () => Promise.reject(Object.assign(new Error('sdk'), { code }));
    const signing = h.signIn.signIn();
    h.runFrames(1);
    browser.answer({ idToken: 'id', accessToken: 'access' });
    await signing;
    h.runFrames(2);
    const message = signInErrorMessage({ code }, '');
    expect(h.signIn.get().error).toBe(cancellation ? null : message);
    expect(shown.at(-1)).toBe(cancellation ? message : t('notice.browserOpened'));
    expect(h.bar.get().panel).toBe(cancellation ? null : 'settings');
    errors.mockRestore();
  });
});

it('a failure is logged by code and message only, never with the token response the SDK attaches', async () => {
  const { h, browser } = withBrowser();
  const errors = vi.spyOn(console, 'error').mockImplementation(() => undefined);
  h.identity.signInResult = () =>
    Promise.reject(Object.assign(new Error('Firebase: Error (auth/account-exists-with-different-credential).'), {
      code: 'auth/account-exists-with-different-credential',
      customData: { _tokenResponse: { oauthAccessToken: 'ya29.secret-access', idToken: 'eyJ.secret-id' } },
    }));
  const signing = h.signIn.signIn();
  browser.answer({ idToken: 'eyJ.secret-id', accessToken: 'ya29.secret-access' });
  await signing;
  const logged = JSON.stringify(errors.mock.calls);
  expect(logged).toContain('auth/account-exists-with-different-credential');
  expect(logged).not.toContain('secret');
  errors.mockRestore();
});

describe('sign-out', () => {
  it('signs out, resets the avatar and says so; ignored while running', async () => {
    const { h, shown } = withBrowser();
    h.identity.emit(ADA);
    h.signIn.avatarFailed();
    const out = h.signIn.signOut();
    expect(h.signIn.get().signingOut).toBe(true);
    void h.signIn.signOut();
    await out;
    expect(h.signIn.get()).toMatchObject({ user: null, signingOut: false, avatarFailed: false, error: null });
    expect(shown).toEqual([t('notice.signedOut')]);
  });

  it('a failure puts the mapped message on the account tab', async () => {
    const { h } = withBrowser();
    h.identity.emit(ADA);
    h.identity.signOutError = Object.assign(new Error('offline'), { code: 'auth/network-request-failed' });
    await h.signIn.signOut();
    expect(h.signIn.get()).toMatchObject({ user: ADA, signingOut: false, error: t('fb.network') });
  });
});

describe('the account control and the profile', () => {
  it('signed out: a user icon named "Sign in with Google"; pressing opens the account tab, pressing again closes', () => {
    const { h } = withBrowser();
    const bar = html(h, <AccountDockBar />);
    expect(bar).toContain(`class="ctrl-icon-btn auth" title="${t('auth.signInGoogle')}" aria-label="${t('auth.signInGoogle')}"`);
    h.panel.open('account');
    h.runFrames(2);
    expect(html(h, <AccountDockBar />)).toContain('class="ctrl-icon-btn auth active"');
  });

  it('signed in without display name: the e-mail\'s initial, the e-mail in the labels', () => {
    const { h } = withBrowser();
    h.identity.emit({ displayName: null, email: 'zoe@example.com', photoURL: null, emailVerified: false });
    const bar = html(h, <AccountDockBar />);
    expect(bar).toContain(`class="ctrl-icon-btn auth signed-in" title="${t('auth.signedInLabel', { name: 'zoe@example.com' })}" aria-label="${t('auth.accountLabel', { name: 'zoe@example.com' })}"`);
    expect(bar).toContain('<span class="auth-avatar avatar-initial" aria-hidden="true">Z</span>');
    const tab = html(h, <AccountTab />);
    expect(tab).toContain(t('settings.googleUser'));
    expect(tab).not.toContain(t('settings.emailVerified'));
  });

  it('a photo that fails shows the initial until the photo address changes', () => {
    const { h } = withBrowser();
    h.identity.emit(ADA);
    expect(html(h, <AccountDockBar />)).toContain('<img class="auth-avatar" src="https://example.com/ada.png" alt="" referrerPolicy="no-referrer"/>');
    h.signIn.avatarFailed();
    expect(html(h, <AccountDockBar />)).toContain('>A</span>');
    h.identity.emit({ ...ADA, displayName: 'Ada L.' });
    expect(h.signIn.get().avatarFailed).toBe(true);
    h.identity.emit({ ...ADA, photoURL: 'https://example.com/ada-2.png' });
    expect(h.signIn.get().avatarFailed).toBe(false);
  });

  it('the profile: name, verified badge, e-mail, linked pill, sign-out', () => {
    const { h } = withBrowser();
    h.identity.emit(ADA);
    const tab = html(h, <AccountTab />);
    for (const text of ['Ada Lovelace', `title="${t('settings.emailVerified')}"`, 'ada@example.com', t('settings.linked'), t('settings.signOut')]) expect(tab).toContain(text);
  });

  it.each<[Partial<IdentityUser>, string, string]>([
    [{}, 'Ada Lovelace', 'A'],
    [{ displayName: '  ' }, 'ada@example.com', 'A'],
    [{ displayName: 'émile', email: null }, 'émile', 'É'],
    [{ displayName: null, email: null }, 'Google account', 'G'],
  ])('name and initial of %j', (user, name, initial) => {
    expect([accountName({ ...ADA, ...user }, t('auth.googleAccount')), accountInitial({ ...ADA, ...user })]).toEqual([name, initial]);
  });
});

describe('the version row and the update control', () => {
  it('"Version ?" before the version is known; up to date once a check found nothing', async () => {
    const h = panelHarness();
    h.desktop.install({ 'shell:app_version': () => Promise.reject(new Error('no version')) });
    h.releases.install();
    await h.updates.readVersion();
    expect(html(h, <AccountTab />)).toContain(`${t('update.version', { version: '?' })}<`);
    await h.updates.check(true);
    expect(html(h, <AccountTab />)).toContain(t('update.upToDate'));
  });

  it('while installing: the control is busy and disabled with the progress as its tooltip; the tab shows the percentage', async () => {
    const h = panelHarness();
    h.releases.release = { version: '0.2.0', chunks: [10, 10, 10, 10], sizeKnown: true };
    h.releases.stallAfterChunks = 2;
    await h.updates.readVersion();
    await h.updates.check(false);
    const idle = html(h, <AccountDockBar />);
    expect(idle).toContain(`class="ctrl-icon-btn update" title="${t('update.button', { version: '0.2.0' })}"`);
    void h.updates.install();
    await settle();
    const busy = html(h, <AccountDockBar />);
    expect(busy).toContain(
      `class="ctrl-icon-btn update busy" title="${t('update.downloading', { percent: 50 })}" aria-label="${t('update.button', { version: '0.2.0' })}" disabled=""`,
    );
    const tab = html(h, <AccountTab />);
    expect(tab).toContain(`${t('update.version', { version: '0.1.4' })} · <span class="update-status available">${t('update.available', { version: '0.2.0' })}</span>`);
    expect(tab).toContain('50%</button>');
  });
});
