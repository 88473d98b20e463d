// The playground page in a real browser (Debian's Chromium, driven headless by playwright-core) against the
// page as scripts/serve-web.sh serves it, compared with the native binary built from the same sources.
//
//   node playground_test.mjs SOURCE_ROOT NATIVE_BINARY SITE_DIR ARTEFACT_DIR
//
// Exits 77 (a skip for CTest) when CORVANE_SKIP_WEB=1, and only then; a page that was not built is a failure.
import { spawn, spawnSync } from 'node:child_process';
import { copyFileSync, existsSync, mkdirSync, mkdtempSync, readFileSync, readdirSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import path from 'node:path';
import { createRequire } from 'node:module';

const SKIP = 77;
if (process.env.CORVANE_SKIP_WEB === '1') {
  console.log('skipped: CORVANE_SKIP_WEB=1 leaves the browser tests out');
  process.exit(SKIP);
}

const [root, nativeBinary, site, artefacts] = process.argv.slice(2).map((argument) => path.resolve(argument));
const require = createRequire(path.join(root, 'web', 'package.json'));
const { chromium } = require('playwright-core');

const failures = [];
function check(what, expected, actual) {
  const same = JSON.stringify(expected) === JSON.stringify(actual);
  console.log(`${same ? 'ok  ' : 'FAIL'} ${what}`);
  if (!same) failures.push(`${what}\n  expected: ${JSON.stringify(expected)}\n  actual:   ${JSON.stringify(actual)}`);
}

function read(file, fallback = null) {
  return existsSync(file) ? readFileSync(file, 'utf8') : fallback;
}

// The native binary on one program, in a scratch folder of its own, as the end-to-end cases run it.
function runNative(source, { name = 'prog.bas', args = [], input = '' } = {}) {
  const scratch = mkdtempSync(path.join(tmpdir(), 'corvane-web-'));
  try {
    copyFileSync(source, path.join(scratch, name));
    const result = spawnSync(nativeBinary, [name, ...args], { cwd: scratch, input, encoding: 'utf8', timeout: 30000 });
    return { stdout: result.stdout, stderr: result.stderr, status: result.status };
  } finally {
    rmSync(scratch, { recursive: true, force: true });
  }
}

// The arguments and standard input the end-to-end case of an example gives it (tests/e2e/examples/NAME).
function exampleCase(name) {
  const dir = path.join(root, 'tests', 'e2e', 'examples', path.basename(name, '.bas'));
  const args = (read(path.join(dir, 'args')) ?? 'prog.bas').split('\n').filter((line) => line !== '');
  return { name: args[0], args: args.slice(1), input: read(path.join(dir, 'stdin'), '') };
}

// The native binary at the terminal size of the page, in a detached tmux; the pane's text once it has ended.
function nativeScreen(program, rows, columns) {
  const socket = `corvane-web-${process.pid}`;
  const tmux = (...args) => spawnSync('tmux', ['-L', socket, '-f', '/dev/null', ...args], { encoding: 'utf8', timeout: 30000 });
  const quoted = (text) => `'${text.replaceAll("'", "'\\''")}'`;
  try {
    const started = tmux('new-session', '-d', '-x', String(columns), '-y', String(rows), '-s', 'case',
      `${quoted(nativeBinary)} ${quoted(program)}; tmux -L ${socket} wait-for -S ended; exec sleep 60`);
    if (started.status !== 0) throw new Error(`tmux did not start: ${started.stderr}`);
    tmux('wait-for', 'ended');
    return tmux('capture-pane', '-p', '-t', 'case').stdout.split('\n').slice(0, rows).map((row) => row.trimEnd());
  } finally {
    tmux('kill-server');
  }
}

// scripts/serve-web.sh on a free loopback port.
async function startServer() {
  const server = spawn('bash', [path.join(root, 'scripts', 'serve-web.sh'), '0'], {
    env: { ...process.env, CORVANE_WEB_SITE: site },
    stdio: ['ignore', 'pipe', 'inherit'],
  });
  const url = await new Promise((resolve, reject) => {
    let seen = '';
    server.stdout.on('data', (chunk) => {
      seen += chunk;
      const match = /Serving (http:\/\/127\.0\.0\.1:\d+\/)/.exec(seen);
      if (match) resolve(match[1]);
    });
    server.on('exit', (code) => reject(new Error(`serve-web.sh ended with status ${code}`)));
  });
  return { server, url };
}

const KEYS = [
  // [what Playwright presses, the PC key code (docs/console.md)]
  ['a', 7777],
  ['Shift+A', 7745],
  ['Enter', 7181],
  ['Escape', 283],
  ['Backspace', 3592],
  ['Tab', 3849],
  ['ArrowUp', 18432],
  ['ArrowLeft', 19200],
  ['Home', 18176],
  ['PageDown', 20736],
  ['Delete', 21248],
  ['F1', 15104],
  ['F12', -31232],
  ['Control+A', 7681],
  ['Alt+X', 11520],
];

async function main() {
  if (!existsSync(path.join(site, 'index.html')) || !existsSync(path.join(site, 'corvane.wasm')))
    throw new Error(`no page in ${site}: scripts/build-web.sh builds it`);
  mkdirSync(artefacts, { recursive: true });
  const { server, url } = await startServer();
  const browser = await chromium.launch({
    executablePath: process.env.CORVANE_CHROMIUM || '/usr/bin/chromium',
    headless: true,
    args: ['--disable-background-networking', '--disable-component-update', '--disable-sync', '--no-first-run', '--disable-quic'],
  });
  try {
    const page = await browser.newPage({ viewport: { width: 1480, height: 900 } });
    page.on('pageerror', (error) => failures.push(`the page raised: ${error.stack}`));
    await page.goto(url);
    await page.waitForSelector('body[data-ready=true]', { timeout: 15000 });
    const status = () => page.textContent('#status');
    const screen = () => page.evaluate(() => window.corvane.screen().map((row) => row.trimEnd()));
    const waitForScreen = (text) =>
      page.waitForFunction((wanted) => window.corvane.screen().some((row) => row.includes(wanted)), text, { timeout: 10000 });
    const runInTerminal = async (source) => {
      await page.evaluate((text) => window.corvane.setSource(text), source);
      await page.click('#run');
      await page.waitForFunction(() => window.corvane.running, null, { timeout: 5000 });
    };
    const ended = () => page.waitForFunction(() => !window.corvane.running, null, { timeout: 15000 });

    // Every example that opens no connection: the same output, errors and status as the native binary.
    const examples = readdirSync(path.join(root, 'examples')).filter((name) => name.endsWith('.bas')).sort();
    for (const example of examples) {
      const file = path.join(root, 'examples', example);
      const source = readFileSync(file, 'utf8');
      if (/^\s*connect\b/im.test(source)) continue;
      const { name, args, input } = exampleCase(example);
      const expected = runNative(file, { name, args, input });
      const actual = await page.evaluate(({ text, stdin, options }) => window.corvane.run(text, stdin, options),
        { text: source, stdin: input, options: { name, args } });
      check(`window.corvane.run(${example}) gives what the native binary gives`, expected, actual);
    }

    // Run-time errors and the exit status of a program that reads its input to the end.
    const errorCases = [
      ['print 1 / 0\n', ''],
      ['input a$\ninput b$\nprint b$; a$\n', 'x\ny\n'],
      ['repeat\ninput a$\nprint length(a$)\nuntil length(a$) == 0\n', 'ab\nxyz'],
      ['for i = 1 to\n', ''],
    ];
    const scratch = mkdtempSync(path.join(tmpdir(), 'corvane-web-'));
    for (const [text, input] of errorCases) {
      const file = path.join(scratch, 'case.bas');
      writeFileSync(file, text);
      const expected = runNative(file, { input });
      const actual = await page.evaluate(({ text, input }) => window.corvane.run(text, input, { name: 'prog.bas' }), { text, input });
      check(`window.corvane.run(${JSON.stringify(text)}) gives what the native binary gives`, expected, actual);
    }
    rmSync(scratch, { recursive: true, force: true });

    // A page has no TCP: connect ends as for a name that cannot be resolved, whatever the host.
    for (const host of ['127.0.0.1', 'example.org']) {
      const result = await page.evaluate((text) => window.corvane.run(text, ''),
        `connect 1, 80, "${host}", "rt"\nprint status(1)\nsend 1, "x"\nprint status(1)\n`);
      check(`connect to ${host} gives status 0`, { stdout: '0\n0\n', status: 0 }, { stdout: result.stdout, status: result.status });
    }

    // One example through the visible terminal: the picker, the Run button and the screen.
    await page.selectOption('#example', 'hello.bas');
    await page.click('#run');
    await ended();
    const hello = runNative(path.join(root, 'examples', 'hello.bas'));
    const helloRows = (await screen()).filter((row) => row !== '');
    check('hello.bas in the terminal shows its output', hello.stdout.split('\n').filter((row) => row !== ''), helloRows);
    check('the status line gives the exit status', 'The program ended with status 0.', await status());

    // The text screen: screen_demo.bas draws in the page what it draws in tmux at the same size.
    const rows = await page.evaluate(() => window.corvane.screen().length);
    await page.selectOption('#example', 'screen_demo.bas');
    await page.click('#run');
    await ended();
    check('screen_demo.bas draws the same screen as in tmux',
      nativeScreen(path.join(root, 'examples', 'screen_demo.bas'), rows, 80), await screen());
    await page.screenshot({ path: path.join(artefacts, 'playground.png') });

    // Keys typed in the terminal reach a waiting sleep(0) as their PC key codes.
    await runInTerminal(`for i = 1 to ${KEYS.length}\nk = sleep(0)\nprint "key "; i; ": "; k\nnext\n`);
    for (const [index, [key]] of KEYS.entries()) {
      await page.keyboard.press(key);
      await waitForScreen(`key ${index + 1}: `).catch(async (error) => {
        throw new Error(`no key code came for ${key}: ${(await screen()).filter((row) => row).join(" | ")}`);
      });
    }
    await ended();
    const codes = (await screen()).join('\n').match(/key \d+: -?\d+/g).map((text) => Number(text.split(': ')[1]));
    check('keys typed in the terminal reach sleep(0) as PC key codes', KEYS.map(([, code]) => code), codes);

    // Of two keys that come together, sleep( takes the first and inkey() the one left waiting; a typed line
    // reaches input with its editing done.
    await runInTerminal('print "ready"\nk = sleep(0)\nprint "sleep "; k; ", inkey "; inkey()\ninput "name"; a$\nprint "hello "; a$\n');
    await waitForScreen('ready');
    await page.keyboard.insertText('qz');
    await waitForScreen('name');
    await page.keyboard.type('boy');
    await page.keyboard.press('Backspace');
    await page.keyboard.type('b');
    await page.keyboard.press('Enter');
    await ended();
    const typed = (await screen()).filter((row) => row !== '');
    check('inkey() takes a key typed ahead; input reads the edited line', ['ready', 'sleep 4209, inkey 11386', 'namebob', 'hello bob'], typed);

    // Stop ends an endless loop within a second; Ctrl-C ends a program waiting for a key as it does natively.
    await runInTerminal('print "looping"\nwhile 1\nwend\n');
    await waitForScreen('looping');
    const stopAt = Date.now();
    await page.click('#stop');
    await ended();
    const took = Date.now() - stopAt;
    check(`Stop ends an endless loop within a second (${took} ms)`, true, took < 1000);
    check('the status line says the program was stopped', 'Stopped.', await status());
    await runInTerminal('print "waiting"\nk = sleep(0)\nprint "not reached"\n');
    await waitForScreen('waiting');
    await page.keyboard.press('Control+C');
    await ended();
    check('Ctrl-C in the terminal ends a waiting program with status 130', 'The program ended with status 130.', await status());
    check('nothing runs after Ctrl-C', false, (await screen()).includes('not reached'));

    // The keyboard alone: Ctrl-Enter runs from the editor, Ctrl-Shift-S stops from the terminal.
    await page.evaluate((text) => window.corvane.setSource(text), 'print "waiting"\nk = sleep(0)\n');
    await page.keyboard.press('Control+Shift+E');
    await page.keyboard.press('Control+Enter');
    await waitForScreen('waiting');
    await page.keyboard.press('Control+Shift+S');
    await ended();
    check('Ctrl-Enter runs and Ctrl-Shift-S stops', 'Stopped.', await status());

    // List and Check: the listing of -p in the terminal, the findings of --check in the editor's gutter.
    const mistakes = 'print "one"\nif a <> b then print "differ"\nprnt "done"\nnext\n';
    const mistakesFile = path.join(artefacts, 'mistakes.bas');
    writeFileSync(mistakesFile, mistakes);
    const nativeCheck = spawnSync(nativeBinary, ['--check', mistakesFile], { encoding: 'utf8' });
    const findingLines = [...nativeCheck.stderr.matchAll(/^[^\n]*?:(\d+):\d+: (error|warning): /gm)].map((m) => `${m[1]} ${m[2]}`);
    await page.evaluate((text) => window.corvane.setSource(text), mistakes);
    await page.click('#check');
    await page.waitForFunction(() => document.querySelectorAll('.cm-lint-marker').length > 0, null, { timeout: 10000 });
    const marked = await page.evaluate(() =>
      [...document.querySelectorAll('.cm-lintRange-error, .cm-lintRange-warning')].length > 0 &&
      [...document.querySelectorAll('.cm-gutterElement')].filter((element) => element.querySelector('.cm-lint-marker'))
        .map((element) => {
          const line = [...document.querySelectorAll('.cm-lineNumbers .cm-gutterElement')]
            .find((number) => Math.abs(number.getBoundingClientRect().top - element.getBoundingClientRect().top) < 2);
          const kind = element.querySelector('.cm-lint-marker-error') ? 'error' : 'warning';
          return `${line?.textContent} ${kind}`;
        }));
    check('the findings of --check are marked at their lines in the gutter', findingLines, marked);
    await page.evaluate(() => window.corvane.setSource('a=1\nprint a;"x"\n'));
    await page.click('#list');
    await page.waitForFunction(() => window.corvane.screen().some((row) => row.startsWith('PRINT')), null, { timeout: 10000 });
    const listFile = path.join(artefacts, 'list.bas');
    writeFileSync(listFile, 'a=1\nprint a;"x"\n');
    const listing = spawnSync(nativeBinary, ['-p', listFile], { encoding: 'utf8' }).stdout.split('\n').filter((row) => row !== '');
    check('List shows the listing of -p', listing, (await screen()).filter((row) => row !== ''));
  } finally {
    await browser.close();
    server.kill();
  }
}

main().then(
  () => {
    for (const failure of failures) console.log(`\n${failure}`);
    process.exit(failures.length === 0 ? 0 : 1);
  },
  (error) => {
    console.log(`FAIL ${error.stack}`);
    for (const failure of failures) console.log(`\n${failure}`);
    process.exit(1);
  },
);
