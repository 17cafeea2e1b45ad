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
