// The identity project's web configuration. It belongs to the deployment and is supplied when
// the page is built (Vite environment variables, see ui/.env.example); the view hands it to the
// identity SDK and, unchanged, to start_browser_google_auth.

export interface IdentityWebConfig {
  apiKey: string;
  authDomain: string;
  projectId: string;
  storageBucket: string;
  messagingSenderId: string;
  appId: string;
}

/** The build's environment variable for each field, in the order the native side decodes them. */
export const IDENTITY_ENV_KEYS: Readonly<Record<keyof IdentityWebConfig, string>> = {
  apiKey: 'VITE_FIREBASE_API_KEY',
  authDomain: 'VITE_FIREBASE_AUTH_DOMAIN',
  projectId: 'VITE_FIREBASE_PROJECT_ID',
  storageBucket: 'VITE_FIREBASE_STORAGE_BUCKET',
  messagingSenderId: 'VITE_FIREBASE_MESSAGING_SENDER_ID',
  appId: 'VITE_FIREBASE_APP_ID',
};

/**
 * The configuration from the build's environment, or null when it is not configured. A build
 * given only some of the six values is not configured either; the page console names the
 * missing ones so the deployment can be mended.
 */
export function identityConfigFrom(env: Readonly<Record<string, unknown>>): IdentityWebConfig | null {
  const entries = Object.entries(IDENTITY_ENV_KEYS) as Array<[keyof IdentityWebConfig, string]>;
  const values = entries.map(([field, variable]) => {
    const value = env[variable];
    return [field, typeof value === 'string' ? value.trim() : ''] as const;
  });
  const missing = entries.filter((_, i) => values[i]?.[1] === '').map(([, variable]) => variable);
  if (missing.length === entries.length) return null;
  if (missing.length > 0) {
    console.warn(`[auth] sign-in is not configured: ${missing.join(', ')} missing`);
    return null;
  }
  return Object.fromEntries(values) as unknown as IdentityWebConfig;
}
