import { defineConfig } from 'vitest/config';
import react from '@vitejs/plugin-react';

// The built page is served by the native shell from a custom URI scheme
// (nimbradock://app/index.html), so every asset path must be relative and the
// page must not need the network.
export default defineConfig({
  base: './',
  plugins: [react()],
  build: {
    outDir: 'dist',
    emptyOutDir: true,
    modulePreload: { polyfill: false },
    target: 'es2022',
  },
  test: {
    include: ['src/**/*.test.ts', 'src/**/*.test.tsx'],
    environment: 'node',
  },
});
