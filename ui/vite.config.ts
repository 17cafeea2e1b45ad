import { defineConfig } from 'vitest/config';
import react from '@vitejs/plugin-react';

// The built page is served by the native shell from a custom URI scheme
// (nimbradock://app/index.html), so every asset path must be relative and the
// page must not need the network.
//
// Hot reload against the real native core: start `nimbradock serve --desktop sim:FILE`, then
// `NIMBRADOCK_SERVE=http://127.0.0.1:PORT npm run dev` and open the dev server's address with
// the key serve printed (http://localhost:5173/?key=...). The page's channel (/channel) is
// passed on to serve as if the page came from serve itself, which only accepts its own origin.
const serveAddress = process.env.NIMBRADOCK_SERVE;
const serveOrigin = serveAddress ? new URL(serveAddress).origin : undefined;

export default defineConfig({
  base: './',
  plugins: [react()],
  server: serveOrigin
    ? {
        proxy: {
          '/channel': {
            target: serveOrigin,
            ws: true,
            changeOrigin: true,
            configure: (proxy) => {
              proxy.on('proxyReqWs', (request) => request.setHeader('Origin', serveOrigin));
            },
          },
        },
      }
    : undefined,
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
