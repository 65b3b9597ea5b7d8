// The build's last step for the site (cmake/web.cmake runs it once the
// other files are in the site folder):
//
//   node web/make_site.mjs --from web --doc doc/web.md --site build-web/web \
//       --single build-web/shisoku.html --version 1.1.0 --npm build-web/npm \
//       [--source-url URL] [--gzip gzip --brotli brotli]
//
// (--npm: the folder where npm ci installed the lock file's packages)
//
// - menu_columns.js, the width of the menu the program writes, for the
//   layout;
// - index.html, with the version beside the licence links, a link to the
//   source when its address is given, and
//   the help's paragraphs that doc/web.md holds (written there once);
// - sw.js, the service worker, with the list of the site's files and a
//   cache name made from their contents, so that a new build has a new one;
// - the single file: the same page with its modules bundled by esbuild
//   into one script, its scripts and its styles inline and the WebAssembly
//   program in base64, for opening from disk, where browsers fetch nothing
//   (not even a module script);
// - with --gzip and --brotli, a compressed copy of each file of the site
//   beside it (FILE.gz by `gzip -n`, FILE.br), for servers that send those
//   as they are; the worker's list and the single file have none of them;
// - the sizes, printed.
import { execFileSync } from "node:child_process";
import { createHash } from "node:crypto";
import { readFileSync, readdirSync, statSync, writeFileSync } from "node:fs";
import { createRequire } from "node:module";
import { basename, join, resolve } from "node:path";
import { pathToFileURL } from "node:url";
import { parseArgs } from "node:util";

const { values: args } = parseArgs({
  options: {
    from: { type: "string" },
    doc: { type: "string" },
    site: { type: "string" },
    single: { type: "string" },
    version: { type: "string" },
    npm: { type: "string" },
    "source-url": { type: "string", default: "" },
    gzip: { type: "string" },
    brotli: { type: "string" },
  },
});
for (const name of ["from", "doc", "site", "single", "version", "npm"]) {
  if (!args[name]) throw new Error(`make_site.mjs: --${name} is missing`);
}

const escapeHtml = text => text.replace(/[&<>"]/g, c => `&#${c.charCodeAt(0)};`);
const read = file => readFileSync(join(args.site, file), "utf8");

// --- the menu's width -------------------------------------------------------

// The page's terminal is never narrower than the menu's widest line and the
// choice typed after it. The program itself writes the menu, up to its
// first read, so the width is the catalogue's: the program's texts are
// Shift-JIS in the catalogue, where a character's bytes are its columns,
// ASCII one and a double-byte character two (three bytes in UTF-8).
async function menuColumns() {
  const { runProgram } = await import(pathToFileURL(resolve(args.site, "wasi.js")));
  const module = await WebAssembly.compile(readFileSync(join(args.site, "shisoku.wasm")));
  const written = [];
  let menu = null;
  await runProgram(module, {
    stdin: {
      read: () => {  // the end of the input, after the menu
        menu ??= Buffer.concat(written).toString("utf8");
        return new Uint8Array(0);
      },
    },
    stdout: bytes => written.push(Buffer.from(bytes)),
    stderr: () => {},
  });
  if (!menu) throw new Error("shisoku.wasm wrote no menu before its first read");
  const columns = line => [...line].reduce((n, c) => n + (c.codePointAt(0) < 0x80 ? 1 : 2), 0);
  return Math.max(...menu.split("\n").map(columns));
}
writeFileSync(join(args.site, "menu_columns.js"),
  "// Written by make_site.mjs: the menu's widest line, its prompt included,\n"
  + "// in columns, as the program writes it.\n"
  + `export const MENU_COLUMNS = ${await menuColumns()};\n`);

// --- index.html and the service worker -----------------------------------

const SOURCE_MARK = "<!-- source link -->";
function withSourceLink(html, url) {
  if (!html.includes(SOURCE_MARK)) throw new Error(`index.html has no ${SOURCE_MARK}`);
  const link = url ? ` ·\n<a href="${escapeHtml(url)}">source code</a>` : "";
  return html.replace(SOURCE_MARK, link);
}
const VERSION_MARK = "<!-- version -->";
function withVersion(html, version) {
  if (!html.includes(VERSION_MARK)) throw new Error(`index.html has no ${VERSION_MARK}`);
  return html.replace(VERSION_MARK, `shisoku ${escapeHtml(version)} ·\n`);
}
// Each "page help: NAME" mark of index.html gets the paragraph doc/web.md
// holds between the same mark and the end mark, as plain text: the doc's
// words are the page's, so they may hold no Markdown.
const HELP_MARK = /<!-- page help: ([^>]+?) -->/g;
function withHelp(html, doc) {
  const texts = new Map();
  for (const [, name, text] of doc.matchAll(
    /<!-- page help: ([^>]+?) -->\n([\s\S]*?)\n<!-- end of page help -->/g)) {
    if (/[`*_[\]<>\\]/.test(text)) throw new Error(`${args.doc}: page help "${name}" holds Markdown`);
    texts.set(name, text);
  }
  return html.replace(HELP_MARK, (_, name) => {
    if (!texts.has(name)) throw new Error(`${args.doc} has no page help "${name}"`);
    return escapeHtml(texts.get(name));
  });
}
const index = withHelp(
  withVersion(withSourceLink(readFileSync(join(args.from, "index.html"), "utf8"),
    args["source-url"]), args.version),
  readFileSync(args.doc, "utf8"));
writeFileSync(join(args.site, "index.html"), index);

// The compressed copies are the same files again, for a server to choose.
const isCopy = file => /\.(gz|br)$/.test(file);
const served = () => readdirSync(args.site).filter(f => !isCopy(f)).sort();
const siteFiles = served().filter(f => f !== "sw.js");
const hash = createHash("sha256");
for (const file of siteFiles) {
  hash.update(`${file}\0${statSync(join(args.site, file)).size}\0`);
  hash.update(readFileSync(join(args.site, file)));
}
const build = hash.digest("hex").slice(0, 16);
const worker = readFileSync(join(args.from, "sw.js"), "utf8")
  .replace("@BUILD@", build)
  .replace("@FILES@", JSON.stringify(["./", ...siteFiles]));
writeFileSync(join(args.site, "sw.js"), worker);

// --- the single file --------------------------------------------------------

// The ES modules from page.js down as one script, by esbuild from the
// build's node_modules, minified (xterm comes minified; printed again
// unminified, it would grow by a fifth). The licence comments stay, at the
// end. Nothing of the build folder's path enters the output.
function bundle(entry) {
  const esbuild = createRequire(join(resolve(args.npm), "package.json"))("esbuild");
  const { outputFiles: [output] } = esbuild.buildSync({
    entryPoints: [entry],
    absWorkingDir: resolve(args.site),
    bundle: true,
    format: "esm",
    charset: "utf8",
    minify: true,
    write: false,
    logLevel: "error",
  });
  const script = output.text;
  // Nothing in the code may end or confuse the inline script element.
  if (/<\/script|<!--|<script/i.test(script)) {
    throw new Error("the bundled script holds text that ends an inline script");
  }
  return script;
}

function inlineStyle(file) {
  const css = read(file).replace(/\/\*# sourceMappingURL=.*?\*\//g, "");
  if (/<\/style/i.test(css)) throw new Error(`${file} holds </style`);
  return `<style>\n${css}</style>`;
}

const LICENCES = [
  ["LICENSE.txt", "licence-shisoku", "shisoku's licence"],
  ["xterm-LICENSE.txt", "licence-xterm", "xterm.js's licence"],
  ["addon-fit-LICENSE.txt", "licence-addon-fit", "the fit add-on's licence"],
];

function singleFile() {
  let html = index;
  const replaceOnce = (pattern, replacement) => {
    const before = html;
    html = html.replace(pattern, replacement);
    if (html === before) throw new Error(`index.html: ${pattern} not found`);
  };
  replaceOnce(/<link rel="stylesheet" href="([^"]+)">/, (_, f) => inlineStyle(f));
  replaceOnce(/<link rel="stylesheet" href="([^"]+)">/, (_, f) => inlineStyle(f));
  replaceOnce(/<link rel="modulepreload"[^>]*>\n/, "");
  replaceOnce(/<link rel="preload"[^>]*>\n/, "");
  const wasm = readFileSync(join(args.site, "shisoku.wasm")).toString("base64");
  replaceOnce(/<script type="module" src="page.js"[^>]*><\/script>/,
    () => `<script id="shisoku-wasm" type="application/octet-stream">${wasm}</script>\n`
          + `<script type="module">\n${bundle("page.js")}</script>`);
  // The licences go inside the file, each link opening its own text.
  const texts = [];
  for (const [file, id, title] of LICENCES) {
    replaceOnce(`href="${file}"`, `href="#${id}"`);
    texts.push(`<details id="${id}"><summary>${escapeHtml(title)}</summary>`
               + `<pre>${escapeHtml(read(file))}</pre></details>`);
  }
  replaceOnce("</footer>", `${texts.join("\n")}\n</footer>`);
  return html;
}

const single = singleFile();
writeFileSync(args.single, single);

// Both tools write the same bytes for the same file: gzip -n leaves out the
// name and time, and brotli writes neither.
const copies = [[args.gzip, ["-9", "-n", "-c"], ".gz"], [args.brotli, ["-q", "11", "-c"], ".br"]];
let compressedBytes = 0;
for (const [tool, options, suffix] of copies) {
  if (!tool) continue;
  for (const file of served()) {
    const bytes = execFileSync(tool, [...options, join(args.site, file)], { maxBuffer: 1 << 26 });
    writeFileSync(join(args.site, file + suffix), bytes);
    if (suffix === ".gz") compressedBytes += bytes.length;
  }
}

const siteBytes = served().reduce((sum, f) => sum + statSync(join(args.site, f)).size, 0);
console.log(`the site: ${siteBytes} bytes in ${siteFiles.length + 1} files `
            + `(shisoku.wasm ${statSync(join(args.site, "shisoku.wasm")).size}, `
            + `xterm.mjs ${statSync(join(args.site, "xterm.mjs")).size}`
            + `${args.gzip ? `; ${compressedBytes} gzip-compressed` : ""}); `
            + `${basename(args.single)}: ${Buffer.byteLength(single)} bytes; cache shisoku-${build}`);
