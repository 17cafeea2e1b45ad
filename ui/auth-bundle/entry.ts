// The identity SDK pieces the browser sign-in page uses, bundled with the view so that the
// page served by the dock runs no script fetched at run time. The build exposes these as the
// global `nimbradockAuthSdk` (see vite.config.ts); the native core inlines the bundle into the page.
export { initializeApp } from 'firebase/app';
export { getAuth, GoogleAuthProvider, signInWithPopup } from 'firebase/auth';
