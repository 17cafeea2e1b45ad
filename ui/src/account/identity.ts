// What the view needs of the identity provider's web SDK. The SDK itself stays behind this
// boundary (firebaseIdentity.ts), so the sign-in flow is tested with a stand-in.

/** The signed-in user as the view shows it. */
export interface IdentityUser {
  displayName: string | null;
  email: string | null;
  photoURL: string | null;
  emailVerified: boolean;
}

export interface IdentityProvider {
  /** Called with the current user at once and on every sign-in state change; returns the unsubscribe. */
  onUserChanged(listener: (user: IdentityUser | null) => void): () => void;
  /** Signs in with a Google credential made of the tokens the browser returned. */
  signInWithGoogle(idToken: string | null, accessToken: string | null): Promise<IdentityUser>;
  signOut(): Promise<void>;
}

const present = (text: string | null): string | null => (text && text.trim() !== '' ? text : null);

/** The name shown for a user: display name, else e-mail, else the fallback. */
export function accountName(user: IdentityUser, fallback: string): string {
  return present(user.displayName) ?? present(user.email) ?? fallback;
}

/** The initial shown without a photo: the first letter of the display name, else of the e-mail, else "G". */
export function accountInitial(user: IdentityUser): string {
  const source = present(user.displayName) ?? present(user.email);
  const first = source ? Array.from(source.trim())[0] : undefined;
  return first ? first.toUpperCase() : 'G';
}

/**
 * The provider once `load` has brought it: loading starts at once, calls made meanwhile wait for
 * it, and a subscription made meanwhile starts when it arrives. Keeps the SDK out of the page's
 * first script.
 */
export function deferredIdentity(load: () => Promise<IdentityProvider>): IdentityProvider {
  const ready = load();
  ready.catch((error: unknown) => console.error('[auth] identity SDK failed to load', error instanceof Error ? error.message : String(error)));
  return {
    onUserChanged(listener) {
      let stop: (() => void) | null = null;
      let cancelled = false;
      ready.then(
        (provider) => {
          if (!cancelled) stop = provider.onUserChanged(listener);
        },
        () => undefined,
      );
      return () => {
        cancelled = true;
        stop?.();
      };
    },
    signInWithGoogle: async (idToken, accessToken) => (await ready).signInWithGoogle(idToken, accessToken),
    signOut: async () => (await ready).signOut(),
  };
}
