// Minifies one of the site's scripts with Debian's terser (node-terser): IN to OUT, written
// whole to a temporary beside OUT, then renamed over it. With --program (emscripten's
// morvat.js, whose names are all its own but `Module`, which the pages share) the top-level
// names are shortened too; a page's script keeps its top-level names, which the other scripts
// and the tests use (MorvatPage, MorvatEdge, ...).
//
//   node tools/web_minify.cjs IN OUT [--program]    (NODE_PATH=/usr/share/nodejs)
"use strict";

const { minify } = require("terser");
const { readFileSync, renameSync, writeFileSync } = require("node:fs");

const [input, output, kind] = process.argv.slice(2);
if (!input || !output) {
  console.error("usage: node tools/web_minify.cjs IN OUT [--program]");
  process.exit(2);
}
const program = kind === "--program";
minify(readFileSync(input, "utf8"), {
  compress: { passes: 2 },
  mangle: program ? { toplevel: true, reserved: ["Module"] } : true,
  toplevel: program,
}).then((result) => {
  writeFileSync(`${output}.tmp`, result.code);
  renameSync(`${output}.tmp`, output);
}).catch((error) => {
  console.error(`web_minify: ${input}: ${error.message}`);
  process.exit(1);
});
