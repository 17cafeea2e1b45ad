// The message a sign-in error shows, by the error's code.
import { t } from '../i18n';

export const CANCELLED_CODE = 'auth/cancelled-by-user';

/** Codes that mean the user stopped the sign-in: a notice, not an error on the account tab. */
export const CANCEL_CODES: ReadonlySet<string> = new Set([CANCELLED_CODE, 'auth/popup-closed-by-user', 'auth/cancelled-popup-request']);

const FIXED_MESSAGES: ReadonlyMap<string, string> = new Map([
  ['auth/popup-blocked', 'fb.popupBlocked'],
  ['auth/operation-not-allowed', 'fb.notEnabled'],
  ['auth/network-request-failed', 'fb.network'],
  ['auth/user-disabled', 'fb.disabled'],
]);

/** An error of the sign-in flow with the identity provider's kind of code. */
export class SignInError extends Error {
  readonly code: string;

  constructor(code: string, message: string) {
    super(message);
    this.code = code;
  }
}

function field(error: unknown, name: 'code' | 'message'): string {
  if (typeof error !== 'object' || error === null) return '';
  const value = (error as Record<string, unknown>)[name];
  return typeof value === 'string' ? value : '';
}

export const errorCode = (error: unknown): string => field(error, 'code');

export function isCancellation(error: unknown): boolean {
  return CANCEL_CODES.has(errorCode(error));
}

/** The message of the error map; `host` is the page's host name (empty when it has none). */
export function signInErrorMessage(error: unknown, host: string): string {
  if (typeof error === 'string') return error;
  const code = errorCode(error);
  if (CANCEL_CODES.has(code)) return t('fb.cancelled');
  if (code === 'auth/unauthorized-domain') return t('fb.unauthorizedDomain', { host: host || t('fb.currentDomain') });
  const fixed = FIXED_MESSAGES.get(code);
  if (fixed) return t(fixed);
  const message = field(error, 'message') || t('fb.failed');
  return code ? `${message} (${code})` : message;
}
