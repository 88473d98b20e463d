// Runs the interpreter in a Worker of its own per run, so that a run that never looks at the Stop request
// (an endless loop of computing lines) can still be ended: the Worker is then terminated.
import { createControlBlock, interrupt } from './host.js';

// How long a run asked to stop may take to end by itself, as Ctrl-C ends it, before its Worker is terminated.
const STOP_GRACE_MS = 300;
// The status of a run ended by the Stop button: that of a process ended by Ctrl-C (SIGINT).
export const STOPPED_STATUS = 130;

const decoder = new TextDecoder();

export class Runner {
  constructor(base) {
    this.workerUrl = new URL('worker.js', base).href;
    this.scriptUrl = new URL('corvane.js', base).href;
    this.compiled = WebAssembly.compileStreaming(fetch(new URL('corvane.wasm', base)));
  }

  // Starts one run. `request`: {args, files: {name: text}, input, terminal, rows, columns, environment,
  // onTerminal(bytes)}. Returns {block, done, stop}; `done` resolves to {status, stdout, stderr, stopped}.
  async start(request) {
    const module = await this.compiled;
    const block = createControlBlock(request.rows || 25, request.columns || 80);
    const worker = new Worker(this.workerUrl);
    let settle;
    const done = new Promise((resolve) => (settle = resolve));
    let finished = false;
    let stopRequested = false;
    const finish = (result) => {
      if (finished) return;
      finished = true;
      worker.terminate();
      settle({ ...result, stopped: stopRequested });
    };
    worker.onmessage = (event) => {
      const message = event.data;
      if (message.type === 'terminal') request.onTerminal?.(message.bytes);
      else if (message.type === 'exit')
        finish({ status: message.status, stdout: decoder.decode(message.stdout), stderr: decoder.decode(message.stderr) });
    };
    worker.onerror = (event) => {
      finish({ status: 134, stdout: '', stderr: `The interpreter could not start: ${event.message}\n` });
    };
    worker.postMessage({ type: 'init', module, script: this.scriptUrl });
    worker.postMessage({
      type: 'run',
      id: 1,
      args: request.args,
      files: request.files,
      input: request.input || '',
      terminal: !!request.terminal,
      environment: request.environment || {},
      control: block.buffer,
    });
    const stop = () => {
      if (finished) return;
      stopRequested = true;
      interrupt(block);
      setTimeout(() => finish({ status: STOPPED_STATUS, stdout: '', stderr: '' }), STOP_GRACE_MS);
    };
    return { block, done, stop, isFinished: () => finished };
  }
}
