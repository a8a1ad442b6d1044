// The pages' JavaScript: ES modules run in a browser (the replay page and the
// playground), and the browser tests run by node.
import js from '@eslint/js';
import globals from 'globals';

export default [
  js.configs.recommended,
  {
    files: ['tools/replay/src/page/**/*.js', 'playground/*.js'],
    languageOptions: { ecmaVersion: 2020, sourceType: 'module', globals: { ...globals.browser, TolvarinModule: 'readonly' } },
    rules: { 'no-var': 'error', 'prefer-const': 'off', eqeqeq: 'error', 'no-shadow': 'error' },
  },
  {
    files: ['**/browser-test/*.mjs'],
    languageOptions: { ecmaVersion: 2022, sourceType: 'module', globals: { ...globals.node } },
  },
];
