// The identity SDK pieces the browser sign-in page uses, bundled with the view so that the
// page served by the dock carries the SDK itself. The SDK still loads the provider's own script
// (its iframe loader from apis.google.com) once a sign-in starts; the page's policy allows that
// host. The build exposes these as the global `nimbradockAuthSdk` (see vite.config.ts); the
// native core inlines the bundle into the page.
export { initializeApp } from 'firebase/app';
export { getAuth, GoogleAuthProvider, signInWithPopup } from 'firebase/auth';
