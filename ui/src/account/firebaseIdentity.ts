// The identity provider through its web SDK. The signed-in user is kept by the SDK in the
// webview's storage (IndexedDB, else local storage), so it survives a restart of the program.
import { initializeApp } from 'firebase/app';
import {
  GoogleAuthProvider,
  browserLocalPersistence,
  indexedDBLocalPersistence,
  initializeAuth,
  onAuthStateChanged,
  signInWithCredential,
  signOut,
  type User,
} from 'firebase/auth';
import type { IdentityProvider, IdentityUser } from './identity';
import type { IdentityWebConfig } from './identityConfig';

function userFrom(user: User): IdentityUser {
  return {
    displayName: user.displayName,
    email: user.email,
    photoURL: user.photoURL,
    emailVerified: user.emailVerified,
  };
}

export function firebaseIdentity(config: IdentityWebConfig): IdentityProvider {
  const app = initializeApp(config);
  // No popup or redirect resolver: the account is chosen in the system browser, and the dock
  // only completes the sign-in with the returned tokens.
  const auth = initializeAuth(app, { persistence: [indexedDBLocalPersistence, browserLocalPersistence] });
  return {
    onUserChanged: (listener) =>
      onAuthStateChanged(
        auth,
        (user) => listener(user ? userFrom(user) : null),
        (error) => console.error('[auth] sign-in state failed', error.message),
      ),
    async signInWithGoogle(idToken, accessToken) {
      const result = await signInWithCredential(auth, GoogleAuthProvider.credential(idToken, accessToken));
      return userFrom(result.user);
    },
    signOut: () => signOut(auth),
  };
}
