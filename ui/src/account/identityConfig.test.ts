import { describe, expect, it, vi } from 'vitest';
import { TEST_IDENTITY_CONFIG } from '../settings/testing';
import { IDENTITY_ENV_KEYS, identityConfigFrom } from './identityConfig';

const env = (config: Record<string, string>) =>
  Object.fromEntries(Object.entries(IDENTITY_ENV_KEYS).map(([field, variable]) => [variable, config[field]]));

describe('the identity configuration of the build', () => {
  it('takes the six values, trimmed, in the order the native side decodes them', () => {
    const padded = Object.fromEntries(Object.entries(TEST_IDENTITY_CONFIG).map(([k, v]) => [k, ` ${v}\n`]));
    const config = identityConfigFrom({ ...env(padded), MODE: 'production' });
    expect(config).toEqual(TEST_IDENTITY_CONFIG);
    expect(Object.keys(config ?? {})).toEqual(['apiKey', 'authDomain', 'projectId', 'storageBucket', 'messagingSenderId', 'appId']);
  });

  it('none given: not configured, quietly', () => {
    const warn = vi.spyOn(console, 'warn').mockImplementation(() => undefined);
    expect(identityConfigFrom({ MODE: 'production' })).toBeNull();
    expect(warn).not.toHaveBeenCalled();
    warn.mockRestore();
  });

  it('some missing or blank: not configured, and the console names what is missing', () => {
    const warn = vi.spyOn(console, 'warn').mockImplementation(() => undefined);
    expect(identityConfigFrom(env({ ...TEST_IDENTITY_CONFIG, appId: '  ', storageBucket: '' }))).toBeNull();
    expect(warn.mock.calls[0]?.[0]).toBe('[auth] sign-in is not configured: VITE_FIREBASE_STORAGE_BUCKET, VITE_FIREBASE_APP_ID missing');
    warn.mockRestore();
  });
});
