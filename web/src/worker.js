// The Worker that runs the interpreter: one fresh instance of the WebAssembly module per run, with the run's
// files, arguments and standard streams. Its waits block this Worker (Atomics.wait), never the page.
import { attachControlBlock, hostFields } from './host.js';

let compiled = null; // the WebAssembly.Module, compiled once by the page

self.onmessage = (event) => {
  const message = event.data;
  if (message.type === 'init') {
    compiled = message.module;
    importScripts(message.script);
    self.postMessage({ type: 'ready' });
  } else if (message.type === 'run') {
    run(message);
  }
};

const encoder = new TextEncoder();

function run(request) {
  const block = attachControlBlock(request.control);
  const collected = { stdout: [], stderr: [] };
  let finished = false;
  const finish = (status) => {
    if (finished) return;
    finished = true;
    self.postMessage({ type: 'exit', id: request.id, status, stdout: join(collected.stdout), stderr: join(collected.stderr) });
  };
  const host = hostFields(block);
  host.output = (kind, bytes) => {
    if (kind === 'terminal') self.postMessage({ type: 'terminal', id: request.id, bytes }, [bytes.buffer]);
    else collected[kind].push(bytes);
  };
  const files = {};
  for (const [name, text] of Object.entries(request.files)) files[name] = encoder.encode(text);
  createCorvane({
    arguments: request.args,
    corvaneHost: host,
    corvaneRun: { terminal: request.terminal, files, input: encoder.encode(request.input || ''), environment: request.environment || {} },
    instantiateWasm: (imports, receive) => {
      WebAssembly.instantiate(compiled, imports).then((instance) => receive(instance, compiled));
      return {};
    },
    print: (text) => host.output(request.terminal ? 'terminal' : 'stdout', encoder.encode(text + '\n')),
    printErr: (text) => host.output(request.terminal ? 'terminal' : 'stderr', encoder.encode(text + '\n')),
    onExit: finish,
    onAbort: (what) => {
      host.output(request.terminal ? 'terminal' : 'stderr', encoder.encode(`\nThe interpreter stopped: ${what}\n`));
      finish(134);
    },
  });
}

function join(chunks) {
  const total = chunks.reduce((sum, chunk) => sum + chunk.length, 0);
  const bytes = new Uint8Array(total);
  let at = 0;
  for (const chunk of chunks) {
    bytes.set(chunk, at);
    at += chunk.length;
  }
  return bytes;
}
