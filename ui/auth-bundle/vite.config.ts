import { fileURLToPath } from 'node:url';
import { defineConfig } from 'vite';

// One self-contained classic script: an IIFE that assigns the SDK's exports to
// `window.nimbradockAuthSdk`. It is inlined in a <script> element of the sign-in page.
export default defineConfig({
  configFile: false,
  publicDir: false,
  logLevel: 'warn',
  define: { 'process.env.NODE_ENV': JSON.stringify('production') },
  build: {
    outDir: fileURLToPath(new URL('../dist-auth', import.meta.url)),
    emptyOutDir: true,
    target: 'es2020',
    sourcemap: false,
    minify: true,
    lib: {
      entry: fileURLToPath(new URL('./entry.ts', import.meta.url)),
      name: 'nimbradockAuthSdk',
      formats: ['iife'],
      fileName: () => 'firebase-auth.js',
    },
  },
});
