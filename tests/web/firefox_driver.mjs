// Firefox for the browser tests (tests/web/browser_fixtures.py), over
// WebDriver BiDi with puppeteer-core, which web/package.json holds as a
// devDependency: one command a line on standard input, one answer a line
// on standard output, both JSON.
//
//   node tests/web/firefox_driver.mjs NODE_MODULES FIREFOX
//
// A command is {op, ...}; the answer {value} or {error}. Scripts are
// function bodies that read `arguments`, as WebDriver's execute script
// takes them; an asynchronous one calls its last argument with its value.
import { createRequire } from "node:module";
import { createInterface } from "node:readline";

const [nodeModules, executablePath] = process.argv.slice(2);
const puppeteer = createRequire(`${nodeModules}/`)("puppeteer-core");

const browser = await puppeteer.launch({
  browser: "firefox",
  executablePath,
  headless: true,
  extraPrefsFirefox: {
    // puppeteer lifts the rule that a page opened from disk may load no
    // module: the tests check what users get.
    "security.fileuri.strict_origin_policy": true,
  },
});
const page = await browser.newPage();

const KEYS = { "\r": "Enter", "\x7f": "Backspace", "\t": "Tab" };

const commands = {
  version: () => browser.version(),
  get: ({ url }) => page.goto(url, { waitUntil: "load", timeout: 120_000 }).then(() => null),
  js: ({ script, args }) => page.evaluate(
    (body, values) => new Function(body).apply(null, values), script, args),
  jsAsync: ({ script, args }) => page.evaluate(
    (body, values) => new Promise(resolve => new Function(body).apply(null, [...values, resolve])),
    script, args),
  type: async ({ text }) => {
    for (const c of text) await page.keyboard.press(KEYS[c] ?? c);
    return null;
  },
  chord: async ({ key, ctrl, shift }) => {
    if (ctrl) await page.keyboard.down("Control");
    if (shift) await page.keyboard.down("Shift");
    await page.keyboard.press(KEYS[key] ?? key);
    if (shift) await page.keyboard.up("Shift");
    if (ctrl) await page.keyboard.up("Control");
    return null;
  },
  click: ({ selector }) => page.click(selector).then(() => null),
  drag: async ({ from, to }) => {
    await page.mouse.move(...from);
    await page.mouse.down();
    await page.mouse.move(...to, { steps: 4 });
    await page.mouse.up();
    return null;
  },
  viewport: ({ width, height, scale }) =>
    page.setViewport({ width, height, deviceScaleFactor: scale }).then(() => null),
  screenshot: async ({ path, selector }) => {
    await (selector ? (await page.$(selector)).screenshot({ path }) : page.screenshot({ path }));
    return null;
  },
};

const lines = createInterface({ input: process.stdin });
for await (const line of lines) {
  const command = JSON.parse(line);
  let answer;
  try {
    answer = { value: (await commands[command.op](command)) ?? null };
  } catch (error) {
    answer = { error: String(error?.stack ?? error) };
  }
  process.stdout.write(`${JSON.stringify(answer)}\n`);
}
await browser.close();
