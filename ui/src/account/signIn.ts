// Sign-in with a Google account through the system browser: the native core opens the browser
// and returns the Google tokens, the identity SDK completes the sign-in in the view. Also
// cancel and sign-out, and the state the account control and the profile section show.
import { t, type TranslationValues } from '../i18n';
import type { Invoke } from '../sync/controller';
import { Observable } from '../state/observable';
import { accountName, type IdentityProvider, type IdentityUser } from './identity';
import type { IdentityWebConfig } from './identityConfig';
import { CANCELLED_CODE, SignInError, errorCode, isCancellation, signInErrorMessage } from './signInErrors';

export interface SignInState {
  /** The build carries the identity project's web configuration. */
  configured: boolean;
  user: IdentityUser | null;
  signingIn: boolean;
  signingOut: boolean;
  /** The last error's message, shown on the account tab. */
  error: string | null;
  /** The user's photo could not be loaded; the initial shows instead until the address changes. */
  avatarFailed: boolean;
}

export interface SignInUi {
  /** A notice of the catalogue by its key. */
  notice(key: string, values?: TranslationValues): void;
  /** Closes the settings panel and shrinks the dock window to its bar while the browser is in front. */
  closeForSignIn(): void;
  /** Enlarges the dock window and opens the settings panel on the account tab. */
  openAccountTab(): void;
}

export interface SignInDeps {
  identity: IdentityProvider | null;
  config: IdentityWebConfig | null;
  invoke: Invoke;
  ui: SignInUi;
  /** The page's host name, for the unauthorized-domain message. */
  host?: () => string;
}

/** The answer of start_browser_google_auth. */
interface BrowserTokens {
  idToken?: string | null;
  accessToken?: string | null;
}

const tokenOf = (value: unknown): string | null => (typeof value === 'string' && value !== '' ? value : null);

function pageHost(): string {
  return typeof location === 'undefined' ? '' : location.hostname;
}

export class SignInController extends Observable<SignInState> {
  private readonly deps: SignInDeps;

  constructor(deps: SignInDeps) {
    super({
      configured: deps.identity !== null && deps.config !== null,
      user: null,
      signingIn: false,
      signingOut: false,
      error: null,
      avatarFailed: false,
    });
    this.deps = deps;
  }

  /** Follows the SDK's sign-in state from page start; returns the unsubscribe. */
  start(): () => void {
    if (!this.deps.identity) return () => undefined;
    return this.deps.identity.onUserChanged((user) => {
      const photoChanged = (user?.photoURL ?? null) !== (this.get().user?.photoURL ?? null);
      this.set(photoChanged ? { user, avatarFailed: false } : { user });
    });
  }

  avatarFailed = (): void => {
    if (!this.get().avatarFailed) this.set({ avatarFailed: true });
  };

  private message(error: unknown): string {
    return signInErrorMessage(error, (this.deps.host ?? pageHost)());
  }

  async signIn(): Promise<void> {
    const { identity, config, invoke, ui } = this.deps;
    if (this.get().signingIn) return;
    if (!identity || !config) {
      this.set({ error: t('auth.notConfigured') });
      return;
    }
    ui.closeForSignIn();
    this.set({ error: null, signingIn: true });
    ui.notice('notice.browserOpened');
    try {
      const tokens = await this.browserTokens(invoke, config);
      const user = await identity.signInWithGoogle(tokens.idToken, tokens.accessToken);
      ui.notice('notice.signedIn', { name: accountName(user, t('notice.signedInFallback')) });
    } catch (error) {
      const message = this.message(error);
      if (isCancellation(error)) {
        ui.notice('fb.cancelled');
      } else {
        // Only code and message: errors of the SDK can carry the token response in their data.
        console.error('[auth] sign-in failed', errorCode(error), message);
        this.set({ error: message });
        ui.openAccountTab();
      }
    } finally {
      this.set({ signingIn: false });
    }
  }

  private async browserTokens(invoke: Invoke, config: IdentityWebConfig): Promise<{ idToken: string | null; accessToken: string | null }> {
    let reply: BrowserTokens | null;
    try {
      reply = await invoke<BrowserTokens | null>('start_browser_google_auth', { config });
    } catch (error) {
      const text = error instanceof Error ? error.message : String(error);
      if (text.includes('cancelled')) throw new SignInError(CANCELLED_CODE, t('fb.cancelled'));
      throw error;
    }
    const idToken = tokenOf(reply?.idToken);
    const accessToken = tokenOf(reply?.accessToken);
    if (idToken === null && accessToken === null) throw new Error(t('fb.noCredential'));
    return { idToken, accessToken };
  }

  /** While a sign-in waits in the browser: the pending start command then rejects as cancelled. */
  cancel(): void {
    this.deps.invoke('cancel_browser_google_auth', {}).catch(() => undefined);
  }

  async signOut(): Promise<void> {
    const { identity } = this.deps;
    if (this.get().signingOut || !identity) return;
    this.set({ error: null, signingOut: true });
    try {
      await identity.signOut();
      this.set({ avatarFailed: false });
      this.deps.ui.notice('notice.signedOut');
    } catch (error) {
      this.set({ error: this.message(error) });
    } finally {
      this.set({ signingOut: false });
    }
  }
}
