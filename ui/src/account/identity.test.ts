import { describe, expect, it, vi } from 'vitest';
import { FakeIdentity, settle } from '../settings/testing';
import { deferredIdentity, type IdentityProvider } from './identity';

function loading() {
  let arrive: (provider: IdentityProvider) => void = () => undefined;
  let fail: (error: Error) => void = () => undefined;
  const load = vi.fn(() => new Promise<IdentityProvider>((resolve, reject) => ((arrive = resolve), (fail = reject))));
  return { load, arrive: (p: IdentityProvider) => arrive(p), fail: (e: Error) => fail(e) };
}

describe('the identity SDK loaded after the first render', () => {
  it('starts loading at once; a subscription made meanwhile starts when it arrives, and one dropped meanwhile never does', async () => {
    const sdk = loading();
    const identity = deferredIdentity(sdk.load);
    expect(sdk.load).toHaveBeenCalledTimes(1);
    const kept: unknown[] = [];
    const dropped: unknown[] = [];
    identity.onUserChanged((user) => kept.push(user));
    identity.onUserChanged((user) => dropped.push(user))();
    const provider = new FakeIdentity();
    const ada = { displayName: 'Ada', email: null, photoURL: null, emailVerified: false };
    provider.user = ada;
    sdk.arrive(provider);
    await settle();
    expect(kept).toEqual([ada]);
    expect(dropped).toEqual([]);
    await identity.signOut();
    expect(kept).toEqual([ada, null]);
  });

  it('a SDK that fails to load is logged, and signing in fails with its error', async () => {
    const errors = vi.spyOn(console, 'error').mockImplementation(() => undefined);
    const sdk = loading();
    const identity = deferredIdentity(sdk.load);
    identity.onUserChanged(() => undefined);
    sdk.fail(Object.assign(new Error('Firebase: Error (auth/invalid-api-key).'), { code: 'auth/invalid-api-key' }));
    await expect(identity.signInWithGoogle('id', null)).rejects.toMatchObject({ code: 'auth/invalid-api-key' });
    expect(errors.mock.calls[0]?.[0]).toBe('[auth] identity SDK failed to load');
    errors.mockRestore();
  });
});
