// Builds the playground page into the folder given as the first argument: the bundled page (app.js, app.css),
// the Worker (worker.js) and index.html, beside the module that scripts/build-web.sh compiled (corvane.js,
// corvane.wasm). The examples of examples/ and the keyword tables of the interpreter are read here, at build
// time, so that the page has the same ones as the sources it was built from.
import * as esbuild from 'esbuild';
import { copyFile, mkdir, readFile, readdir } from 'node:fs/promises';
import path from 'node:path';
import { fileURLToPath } from 'node:url';

const here = path.dirname(fileURLToPath(import.meta.url));
const root = path.resolve(here, '..');
const out = path.resolve(process.argv[2] || path.join(root, 'build-web', 'site'));

async function examples() {
  const names = (await readdir(path.join(root, 'examples'))).filter((name) => name.endsWith('.bas')).sort();
  return Promise.all(names.map(async (name) => ({ name, source: await readFile(path.join(root, 'examples', name), 'utf8') })));
}

// The keyword rows of the interpreter's tables ({"text", CODE}), sorted into the highlighter's kinds.
async function keywords() {
  const header = await readFile(path.join(root, 'src', 'program', 'tokenizer.h'), 'utf8');
  const table = (name) => {
    const start = header.indexOf(`${name} = std::to_array<KeywordEntry>({`);
    if (start < 0) throw new Error(`tokenizer.h has no ${name}`);
    const body = header.slice(start, header.indexOf('});', start));
    return [...body.matchAll(/\{"([^"]+)", (\w+)\}/g)].map((row) => ({ text: row[1], code: row[2] }));
  };
  const rows = table('KEYWORD_TABLE');
  const words = rows.filter((row) => /^[a-z]/.test(row.text));
  return {
    statements: words.filter((row) => row.code.startsWith('TOKEN_')).map((row) => row.text),
    functions: words.filter((row) => row.text.endsWith('(')).map((row) => row.text),
    operators: words.filter((row) => row.code.startsWith('OP_')).map((row) => row.text),
    consoleWords: table('CONSOLE_KEYWORD_TABLE').map((row) => row.text),
  };
}

const generated = {
  name: 'corvane-generated',
  setup(build) {
    build.onResolve({ filter: /^corvane:/ }, (args) => ({ path: args.path, namespace: 'corvane' }));
    build.onLoad({ filter: /.*/, namespace: 'corvane' }, async (args) => {
      const value = args.path === 'corvane:examples' ? await examples() : await keywords();
      return { contents: JSON.stringify(value), loader: 'json', watchFiles: [] };
    });
  },
};

await mkdir(out, { recursive: true });
const common = { bundle: true, minify: true, sourcemap: true, target: 'es2022', logLevel: 'warning', legalComments: 'linked' };
await esbuild.build({ ...common, entryPoints: { app: path.join(here, 'src', 'main.js') }, outdir: out, format: 'iife', plugins: [generated] });
await esbuild.build({ ...common, entryPoints: { worker: path.join(here, 'src', 'worker.js') }, outdir: out, format: 'iife' });
await copyFile(path.join(here, 'index.html'), path.join(out, 'index.html'));
