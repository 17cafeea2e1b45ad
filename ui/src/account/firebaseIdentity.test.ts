import { beforeEach, describe, expect, it, vi } from 'vitest';

// The identity SDK is replaced at its module boundary: the test sees what the view asks of it.
const sdk = vi.hoisted(() => ({
  initializeApp: vi.fn((config: object) => ({ app: config })),
  initializeAuth: vi.fn((app: object, deps: object) => ({ auth: true, app, deps })),
  onAuthStateChanged: vi.fn(),
  signInWithCredential: vi.fn(),
  signOut: vi.fn(async () => undefined),
  credential: vi.fn((idToken: string | null, accessToken: string | null) => ({ idToken, accessToken })),
}));

vi.mock('firebase/app', () => ({ initializeApp: sdk.initializeApp }));
vi.mock('firebase/auth', () => ({
  GoogleAuthProvider: { credential: sdk.credential },
  browserLocalPersistence: 'local-storage',
  indexedDBLocalPersistence: 'indexed-db',
  initializeAuth: sdk.initializeAuth,
  onAuthStateChanged: sdk.onAuthStateChanged,
  signInWithCredential: sdk.signInWithCredential,
  signOut: sdk.signOut,
}));

const { firebaseIdentity } = await import('./firebaseIdentity');
const { TEST_IDENTITY_CONFIG } = await import('../settings/testing');

const sdkUser = { displayName: 'Ada', email: 'ada@example.com', photoURL: null, emailVerified: true, uid: 'u1', refreshToken: 'secret' };

describe('the identity provider through its web SDK', () => {
  beforeEach(() => vi.clearAllMocks());

  it('starts with the build configuration and keeps the user in the webview storage', () => {
    firebaseIdentity(TEST_IDENTITY_CONFIG);
    expect(sdk.initializeApp).toHaveBeenCalledWith(TEST_IDENTITY_CONFIG);
    expect(sdk.initializeAuth.mock.calls[0]?.[1]).toEqual({ persistence: ['indexed-db', 'local-storage'] });
  });

  it('signs in with a Google credential of both tokens and returns only what the view shows', async () => {
    sdk.signInWithCredential.mockResolvedValueOnce({ user: sdkUser });
    const identity = firebaseIdentity(TEST_IDENTITY_CONFIG);
    const user = await identity.signInWithGoogle('id-token', null);
    expect(sdk.credential).toHaveBeenCalledWith('id-token', null);
    expect(sdk.signInWithCredential.mock.calls[0]?.[1]).toEqual({ idToken: 'id-token', accessToken: null });
    expect(user).toEqual({ displayName: 'Ada', email: 'ada@example.com', photoURL: null, emailVerified: true });
  });

  it('passes SDK errors through with their code, for the error map', async () => {
    sdk.signInWithCredential.mockRejectedValueOnce(Object.assign(new Error('Firebase: Error (auth/user-disabled).'), { code: 'auth/user-disabled' }));
    await expect(firebaseIdentity(TEST_IDENTITY_CONFIG).signInWithGoogle('a', 'b')).rejects.toMatchObject({ code: 'auth/user-disabled' });
  });

  it('follows the sign-in state and signs out', async () => {
    const unsubscribe = vi.fn();
    sdk.onAuthStateChanged.mockImplementationOnce((_auth: unknown, next: (user: unknown) => void) => {
      next(sdkUser);
      next(null);
      return unsubscribe;
    });
    const identity = firebaseIdentity(TEST_IDENTITY_CONFIG);
    const seen: unknown[] = [];
    identity.onUserChanged((user) => seen.push(user))();
    expect(seen).toEqual([{ displayName: 'Ada', email: 'ada@example.com', photoURL: null, emailVerified: true }, null]);
    expect(unsubscribe).toHaveBeenCalled();
    await identity.signOut();
    expect(sdk.signOut).toHaveBeenCalledTimes(1);
  });
});
