// The build's last step (web/make_site.mjs), run again on a copy of a built
// site: the version, the source link, the service worker's file list and cache name,
// and a single file that refers to nothing outside itself.
//
//   SHISOKU_SITE=build-web/web node --test tests/web/make_site_test.mjs
import assert from "node:assert/strict";
import { execFileSync } from "node:child_process";
import { cpSync, mkdtempSync, readFileSync, readdirSync, rmSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { dirname, join, resolve } from "node:path";
import { test } from "node:test";
import { fileURLToPath, pathToFileURL } from "node:url";
import { brotliDecompressSync, gunzipSync } from "node:zlib";

const site = resolve(process.env.SHISOKU_SITE ?? "build-web/web");
// Where the build's npm ci installed the bundler: beside the site.
const npm = resolve(site, "../npm");
const web = resolve(dirname(fileURLToPath(import.meta.url)), "../../web");

// A copy of the site, made again with `options`; returns what it made.
function remake(folder, options = [], doc = null) {
  execFileSync(process.execPath, [join(web, "make_site.mjs"), "--from", web,
    "--doc", doc ?? join(web, "../doc/web.md"), "--site", join(folder, "web"),
    "--single", join(folder, "shisoku.html"), "--version", "9.8.10", "--npm", npm, ...options],
    { stdio: "pipe" });
  const read = file => readFileSync(join(folder, file), "utf8");
  return { index: read("web/index.html"), worker: read("web/sw.js"),
           single: read("shisoku.html") };
}

function copyOfTheSite(t) {
  const folder = mkdtempSync(join(tmpdir(), "shisoku_site_"));
  t.after(() => rmSync(folder, { recursive: true, force: true }));
  cpSync(site, join(folder, "web"), { recursive: true });
  return folder;
}

const cacheName = worker => worker.match(/const CACHE = "([^"]+)"/)[1];

test("the source is linked only when its address is given", t => {
  const folder = copyOfTheSite(t);
  const without = remake(folder, ["--source-url="]);
  assert.doesNotMatch(without.index, /source code/);
  assert.doesNotMatch(without.single, /source code/);
  const url = "https://example.org/shisoku?a=1&b=<2>";
  const made = remake(folder, [`--source-url=${url}`]);
  const link = '<a href="https://example.org/shisoku?a=1&#38;b=&#60;2&#62;">source code</a>';
  assert.ok(made.index.includes(link), made.index);
  assert.ok(made.single.includes(link));
});

test("the version stands beside the licence links", t => {
  const made = remake(copyOfTheSite(t));
  const footer = '<footer lang="en">\nshisoku 9.8.10 ·\n<a href="';
  assert.ok(made.index.includes(`${footer}LICENSE.txt">`), made.index);
  assert.ok(made.single.includes(`${footer}#licence-shisoku">`));
});

test("the service worker keeps every file of the site, under a name of this build", t => {
  const folder = copyOfTheSite(t);
  const first = remake(folder);
  const files = JSON.parse(first.worker.match(/const FILES = (\[.*\]);/)[1]);
  const inSite = readdirSync(join(folder, "web"))
    .filter(f => f !== "sw.js" && !/\.(gz|br)$/.test(f)).sort();
  assert.deepEqual(files, ["./", ...inSite]);
  assert.ok(inSite.includes("shisoku.wasm") && inSite.includes("LICENSE.txt"));
  // The same files give the same name; any change of a file, a new one.
  assert.equal(cacheName(remake(folder).worker), cacheName(first.worker));
  const css = join(folder, "web", "page.css");
  writeFileSync(css, readFileSync(css, "utf8") + "\n");
  assert.notEqual(cacheName(remake(folder).worker), cacheName(first.worker));
});

test("the single file asks for nothing outside itself", t => {
  const { single } = remake(copyOfTheSite(t));
  const references = [...single.matchAll(/\b(?:src|href)="([^"]*)"/g)].map(m => m[1]);
  assert.deepEqual(references.filter(r => !r.startsWith("#") && !r.startsWith("data:")), []);
  assert.doesNotMatch(single, /\bimport\s*[{(*"]|url\(/);
  // The module's bytes are in it, as the site has them.
  const wasm = single.match(/<script id="shisoku-wasm"[^>]*>([^<]*)<\/script>/)[1];
  assert.deepEqual(Buffer.from(wasm, "base64"), readFileSync(join(site, "shisoku.wasm")));
});

test("the help's paragraphs are doc/web.md's, and a missing one stops the build", t => {
  const folder = copyOfTheSite(t);
  const doc = join(folder, "web.md");
  const paragraph = lang => `<!-- page help: full-width, ${lang} -->\nHalf & "full" ${lang}\n`
                            + "<!-- end of page help -->\n";
  writeFileSync(doc, `# A doc\n\n${paragraph("ja")}\n${paragraph("en")}`);
  const { index, single } = remake(folder, [], doc);
  for (const html of [index, single]) {
    assert.ok(html.includes("<p>Half &#38; &#34;full&#34; ja</p>"), html);
    assert.ok(html.includes("<p>Half &#38; &#34;full&#34; en</p>"));
    assert.doesNotMatch(html, /page help/);
  }
  writeFileSync(doc, `# A doc\n\n${paragraph("ja")}`);
  assert.throws(() => remake(folder, [], doc), /has no page help "full-width, en"/);
  writeFileSync(doc, paragraph("ja").replace("Half", "`Half`") + paragraph("en"));
  assert.throws(() => remake(folder, [], doc), /holds Markdown/);
});

test("each file of the site gets the same compressed copies every time", t => {
  const folder = copyOfTheSite(t);
  const tools = ["--gzip", "gzip", "--brotli", "brotli"];
  remake(folder, tools);
  const files = readdirSync(join(folder, "web"));
  const copies = () => Object.fromEntries(files.filter(f => /\.(gz|br)$/.test(f))
    .map(f => [f, readFileSync(join(folder, "web", f))]));
  const first = copies();
  for (const file of files.filter(f => !/\.(gz|br)$/.test(f))) {
    const bytes = readFileSync(join(folder, "web", file));
    assert.deepEqual(gunzipSync(first[`${file}.gz`]), bytes, file);
    assert.deepEqual(brotliDecompressSync(first[`${file}.br`]), bytes, file);
  }
  remake(folder, tools);
  assert.deepEqual(copies(), first);
  assert.doesNotMatch(readFileSync(join(folder, "web", "sw.js"), "utf8"), /\.(gz|br)"/);
});

// The menu is the four operations' lines and the choice prompt; in the
// golden catalogue's Shift-JIS a text's bytes are its columns.
test("the layout's menu width is the widest line of the catalogue's menu", async t => {
  const catalogue = readFileSync(join(web, "../tests/data/catalogue.tsv"), "ascii");
  const menu = ["MenuAdd", "MenuSubtract", "MenuMultiply", "MenuDivide", "ChoicePrompt"];
  const widths = catalogue.split("\n").map(row => row.split("\t"))
    .filter(([name]) => menu.includes(name))
    .map(([, , hex]) => hex.split(" ").length);
  assert.equal(widths.length, menu.length);
  const folder = copyOfTheSite(t);
  remake(folder);
  const { MENU_COLUMNS } = await import(pathToFileURL(join(folder, "web", "menu_columns.js")));
  assert.equal(MENU_COLUMNS, Math.max(...widths));
});

test("the same site makes the same bytes in another folder", t => {
  const made = [copyOfTheSite(t), copyOfTheSite(t)].map(folder => remake(folder));
  assert.equal(made[1].single, made[0].single);
  assert.equal(made[1].worker, made[0].worker);
});
