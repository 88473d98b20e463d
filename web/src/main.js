// The playground page: an editor for the program, a terminal for its run, the buttons, the examples, and
// window.corvane.run for tests and for pages that embed the interpreter.
import '@xterm/xterm/css/xterm.css';
import './page.css';
import { EditorView, basicSetup } from 'codemirror';
import { keymap } from '@codemirror/view';
import { HighlightStyle, syntaxHighlighting } from '@codemirror/language';
import { lintGutter, setDiagnostics } from '@codemirror/lint';
import { tags } from '@lezer/highlight';
import { Terminal } from '@xterm/xterm';
import examples from 'corvane:examples';
import { corvaneLanguage } from './language.js';
import { parseFindings } from './findings.js';
import { LineDiscipline } from './discipline.js';
import { Runner, STOPPED_STATUS } from './runner.js';

const ROWS = 25;
const COLUMNS = 80;
const PROGRAM_NAME = 'program.bas';

const $ = (id) => document.getElementById(id);
const statusLine = $('status');
const buttons = { run: $('run'), stop: $('stop'), list: $('list'), check: $('check') };

function say(text) {
  statusLine.textContent = text;
}

if (!self.crossOriginIsolated) {
  say('This page needs the headers Cross-Origin-Opener-Policy: same-origin and Cross-Origin-Embedder-Policy: ' +
    'require-corp (scripts/serve-web.sh sends them): without them the interpreter cannot wait for keys.');
  Object.values(buttons).forEach((button) => (button.disabled = true));
  throw new Error('not cross-origin isolated');
}

const runner = new Runner(document.baseURI);

// The editor.
const highlight = HighlightStyle.define([
  { tag: tags.keyword, color: '#7a3e9d', fontWeight: 'bold' },
  { tag: tags.special(tags.keyword), color: '#0b7285', fontWeight: 'bold' },
  { tag: tags.operatorKeyword, color: '#7a3e9d' },
  { tag: tags.operator, color: '#5c5c5c' },
  { tag: tags.function(tags.variableName), color: '#1c5fb8' },
  { tag: tags.special(tags.variableName), color: '#a14f00' },
  { tag: tags.string, color: '#2f7d32' },
  { tag: tags.number, color: '#b3261e' },
  { tag: tags.comment, color: '#6b6b6b', fontStyle: 'italic' },
  { tag: tags.labelName, color: '#8a5300', fontWeight: 'bold' },
  { tag: tags.meta, color: '#6b6b6b' },
  { tag: tags.invalid, color: '#ffffff', backgroundColor: '#b3261e' },
]);
const editor = new EditorView({
  parent: $('editor'),
  doc: examples.find((example) => example.name === 'hello.bas')?.source ?? '',
  extensions: [
    keymap.of([{ key: 'Mod-Enter', run: () => (runInTerminal(), true) }]),
    basicSetup,
    corvaneLanguage,
    syntaxHighlighting(highlight),
    lintGutter(),
    EditorView.contentAttributes.of({ 'aria-label': 'Program text' }),
  ],
});

// The terminal.
const terminal = new Terminal({
  rows: ROWS,
  cols: COLUMNS,
  convertEol: true, // the terminal's output processing (ONLCR): a line feed starts a new line
  cursorBlink: true,
  fontFamily: '"DejaVu Sans Mono", "Liberation Mono", monospace',
  fontSize: 15,
  scrollback: 1000,
  // The PC's sixteen text colours, in the order of the ANSI colour numbers.
  theme: {
    background: '#000000', foreground: '#aaaaaa', cursor: '#aaaaaa',
    black: '#000000', red: '#aa0000', green: '#00aa00', yellow: '#aa5500',
    blue: '#0000aa', magenta: '#aa00aa', cyan: '#00aaaa', white: '#aaaaaa',
    brightBlack: '#555555', brightRed: '#ff5555', brightGreen: '#55ff55', brightYellow: '#ffff55',
    brightBlue: '#5555ff', brightMagenta: '#ff55ff', brightCyan: '#55ffff', brightWhite: '#ffffff',
  },
});
terminal.open($('terminal'));
terminal.textarea?.setAttribute('aria-label', 'Terminal: the program reads keys typed here');

let current = null; // the terminal's run in progress: {run, discipline}
let keysListener = null;
const plainRuns = new Set(); // runs without a terminal in progress (the buttons' and window.corvane.run's)

function setRunning(running) {
  buttons.run.disabled = running;
  buttons.list.disabled = running;
  buttons.check.disabled = running;
  buttons.stop.disabled = !running;
}

function describe(result) {
  if (result.stopped && result.status === STOPPED_STATUS) return 'Stopped.';
  return `The program ended with status ${result.status}.`;
}

async function runInTerminal() {
  if (current) return;
  editor.dispatch(setDiagnostics(editor.state, []));
  terminal.reset();
  setRunning(true);
  say('Running…');
  terminal.focus();
  const run = await runner.start({
    args: [PROGRAM_NAME],
    files: { [PROGRAM_NAME]: editor.state.doc.toString() },
    terminal: true,
    rows: ROWS,
    columns: COLUMNS,
    environment: { TERM: 'xterm-256color' },
    onTerminal: (bytes) => terminal.write(bytes),
  });
  const discipline = new LineDiscipline(terminal, run.block);
  current = { run, discipline };
  keysListener = terminal.onData((data) => discipline.receive(data));
  const result = await run.done;
  keysListener.dispose();
  current = null;
  // A terminated run could not put the terminal back: default colours, cursor shown.
  if (result.stopped) terminal.write('\x1b[0m\x1b[?25h');
  setRunning(false);
  say(describe(result));
  return result;
}

// A run without a terminal: the program's standard input is `input`, its output is collected.
async function runPlain(args, source, input, name = PROGRAM_NAME) {
  const run = await runner.start({ args, files: { [name]: source }, input, terminal: false });
  plainRuns.add(run);
  const result = await run.done;
  plainRuns.delete(run);
  return result;
}

function show(text) {
  terminal.reset();
  terminal.write(text);
}

async function listProgram() {
  if (current) return;
  setRunning(true);
  const result = await runPlain(['-p', PROGRAM_NAME], editor.state.doc.toString(), '');
  setRunning(false);
  show(result.stdout + result.stderr);
  say(result.status === 0 ? 'The listing: the program as the interpreter reads it.' : describe(result));
}

async function checkProgram() {
  if (current) return;
  setRunning(true);
  const result = await runPlain(['--check', PROGRAM_NAME], editor.state.doc.toString(), '');
  setRunning(false);
  const findings = parseFindings(result.stderr, PROGRAM_NAME, editor.state.doc);
  editor.dispatch(setDiagnostics(editor.state, findings));
  show(result.stderr || 'No findings.\n');
  say(findings.length === 0 ? 'No findings.' : `${findings.length} finding${findings.length === 1 ? '' : 's'}, marked in the editor's gutter.`);
}

function stop() {
  current?.run.stop();
  for (const run of plainRuns) run.stop();
}

buttons.run.addEventListener('click', runInTerminal);
buttons.stop.addEventListener('click', stop);
buttons.list.addEventListener('click', listProgram);
buttons.check.addEventListener('click', checkProgram);

// The examples.
const picker = $('example');
for (const example of examples) {
  const option = document.createElement('option');
  option.value = example.name;
  option.textContent = example.name;
  picker.append(option);
}
picker.value = 'hello.bas';
picker.addEventListener('change', () => {
  const example = examples.find((entry) => entry.name === picker.value);
  if (!example) return;
  editor.dispatch({ changes: { from: 0, to: editor.state.doc.length, insert: example.source } });
  editor.dispatch(setDiagnostics(editor.state, []));
});

// Keys for the buttons, taken before the terminal sees them. Ctrl-Shift with a letter reaches a program as
// Ctrl with that letter otherwise.
const SHORTCUTS = {
  Enter: () => runInTerminal(),
  S: stop,
  L: listProgram,
  K: checkProgram,
  E: () => editor.focus(),
  O: () => terminal.focus(),
};
document.addEventListener(
  'keydown',
  (event) => {
    const shortcut = event.ctrlKey && (event.key === 'Enter' ? SHORTCUTS.Enter : event.shiftKey && SHORTCUTS[event.key.toUpperCase()]);
    if (!shortcut || event.altKey || event.metaKey) return;
    event.preventDefault();
    event.stopPropagation();
    shortcut();
  },
  true,
);

setRunning(false);
say('Ready.');

// For tests and for pages that embed the interpreter.
window.corvane = {
  // Runs `source` with `input` as its standard input and no terminal; resolves to {stdout, stderr, status}.
  // options: {args: further arguments after the program's name, name: the program's file name}.
  async run(source, input = '', options = {}) {
    const name = options.name || PROGRAM_NAME;
    const result = await runPlain([name, ...(options.args || [])], source, input, name);
    return { stdout: result.stdout, stderr: result.stderr, status: result.status };
  },
  // Puts `source` into the editor, as typing it would.
  setSource(source) {
    editor.dispatch({ changes: { from: 0, to: editor.state.doc.length, insert: source } });
  },
  // The terminal's screen, one string per row, trailing blanks cut.
  screen() {
    const buffer = terminal.buffer.active;
    const rows = [];
    for (let row = 0; row < terminal.rows; row++) rows.push(buffer.getLine(buffer.viewportY + row)?.translateToString(true) ?? '');
    return rows;
  },
  get running() {
    return current !== null || plainRuns.size > 0;
  },
  examples: examples.map((example) => example.name),
};
document.body.dataset.ready = 'true';
