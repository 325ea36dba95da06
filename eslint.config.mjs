// ESLint's rules for the tree's JavaScript (tools/lint.sh): the recommended set, with the
// globals of where each file runs. The pages are classic scripts that share their modules as
// globals (MorvatPage, MorvatEdge, ...); the browser tests and the bench are Node modules.
import js from "@eslint/js";
import globals from "globals";

const pageModules = {
  MorvatPage: "readonly",
  MorvatEdge: "readonly",
  MorvatJournal: "readonly",
  MorvatKeys: "readonly",
  MorvatSound: "readonly",
  MorvatCommands: "readonly",
  MorvatPuzzle: "readonly",
  MorvatSettings: "readonly",
  MorvatCoach: "readonly",
};

export default [
  js.configs.recommended,
  {
    rules: {
      "no-unused-vars": ["error", { args: "after-used", caughtErrors: "none" }],
      eqeqeq: ["error", "always"],
      "no-var": "error",
      "prefer-const": "error",
      // The pages' modules are globals of their own file, and named in pageModules for the rest.
      "no-redeclare": ["error", { builtinGlobals: false }],
    },
  },
  {
    files: ["web/**/*.js"],
    languageOptions: { sourceType: "script", globals: { ...globals.browser, ...pageModules } },
    // Each page module is a global its own file defines for the others (pageModules).
    rules: { "no-unused-vars": ["error", { args: "after-used", caughtErrors: "none", varsIgnorePattern: "^Morvat" }] },
  },
  {
    files: ["web/check-worker.js"],
    languageOptions: { sourceType: "script", globals: { ...globals.worker, MorvatEdge: "readonly" } },
  },
  {
    files: ["web/service-worker.js"],
    languageOptions: { sourceType: "script", globals: { ...globals.serviceworker } },
  },
  {
    files: ["tests/web/**/*.mjs", "bench/**/*.mjs", "eslint.config.mjs"],
    languageOptions: { sourceType: "module", globals: { ...globals.node } },
  },
];
