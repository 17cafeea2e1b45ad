// @ts-check
import path from 'node:path';
import js from '@eslint/js';
import globals from 'globals';
import { createNodeResolver, importX } from 'eslint-plugin-import-x';
import reactHooks from 'eslint-plugin-react-hooks';
import tseslint from 'typescript-eslint';
import local from './eslint/folderLayers.js';

// The folders of src/, lowest layer first: a folder imports only from folders of lower layers.
const FOLDER_LAYERS = [
  ['native', 'i18n'],
  ['model'],
  ['state'],
  ['sync'],
  ['account', 'bar'],
  ['split', 'launcher'],
  ['dock'],
  ['settings'],
];

export default tseslint.config(
  { ignores: ['dist', 'dist-*', 'node_modules', 'auth-bundle/dist'] },
  {
    files: ['**/*.{ts,tsx}'],
    extends: [js.configs.recommended, ...tseslint.configs.strict],
    languageOptions: { ecmaVersion: 2022, globals: globals.browser },
    plugins: { 'react-hooks': reactHooks, 'import-x': importX, local },
    settings: {
      'import-x/extensions': ['.ts', '.tsx', '.js'],
      'import-x/parsers': { '@typescript-eslint/parser': ['.ts', '.tsx'] },
      'import-x/resolver-next': [createNodeResolver({ extensions: ['.ts', '.tsx', '.js'] })],
    },
    rules: {
      ...reactHooks.configs.recommended.rules,
      '@typescript-eslint/no-unused-vars': ['error', { argsIgnorePattern: '^_', varsIgnorePattern: '^_' }],
      // Type-only imports count: a loop of types is still a loop between two files.
      'import-x/no-cycle': ['error', { includeTypes: true }],
    },
  },
  {
    // Tests drive the dock built on the folder they test, so they may reach any folder.
    files: ['src/**/*.{ts,tsx}'],
    ignores: ['src/**/*.test.{ts,tsx}'],
    rules: { 'local/folder-layers': ['error', { root: path.join(import.meta.dirname, 'src'), layers: FOLDER_LAYERS }] },
  },
  {
    files: ['**/*.test.{ts,tsx}'],
    rules: { '@typescript-eslint/no-non-null-assertion': 'off' },
  },
);
