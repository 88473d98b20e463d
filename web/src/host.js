// The control block the page and the Worker share: one SharedArrayBuffer with a few counters and a ring of
// typed bytes. The page writes keys, the Stop request and the terminal size, the Worker the terminal's mode;
// the Worker, blocked in Atomics.wait on SEQUENCE, wakes whenever the page bumps it.

export const SEQUENCE = 0; // bumped by the page after every change below
export const INTERRUPT = 1; // 1: end the run, as Ctrl-C does
export const INPUT_WRITTEN = 2; // bytes the page has put into the ring, in all
export const INPUT_READ = 3; // bytes the interpreter has taken out, in all
export const MODE = 4; // the terminal's mode as the program set it (MODE_ bits): what the page shows of typed keys
export const ROWS = 5;
export const COLUMNS = 6;
const HEADER_WORDS = 8;

export const MODE_CANONICAL = 1; // the program reads lines: the page shows the line's editing
export const MODE_ECHO = 2; // typed keys are shown
export const MODE_CR_TO_LF = 4; // Enter is read as a line feed (the Worker's concern)

export const RING_BYTES = 1 << 16;

// A fresh control block: {buffer, control (Int32Array), ring (Uint8Array)}.
export function createControlBlock(rows, columns) {
  const buffer = new SharedArrayBuffer(HEADER_WORDS * 4 + RING_BYTES);
  const block = attachControlBlock(buffer);
  block.control[ROWS] = rows;
  block.control[COLUMNS] = columns;
  block.control[MODE] = MODE_CANONICAL | MODE_ECHO | MODE_CR_TO_LF;
  return block;
}

export function attachControlBlock(buffer) {
  return {
    buffer,
    control: new Int32Array(buffer, 0, HEADER_WORDS),
    ring: new Uint8Array(buffer, HEADER_WORDS * 4, RING_BYTES),
  };
}

function wake(block) {
  Atomics.add(block.control, SEQUENCE, 1);
  Atomics.notify(block.control, SEQUENCE);
}

// Puts `bytes` into the ring for the interpreter; what does not fit is dropped, as a full keyboard buffer does.
export function sendInput(block, bytes) {
  const { control, ring } = block;
  const written = Atomics.load(control, INPUT_WRITTEN);
  const room = RING_BYTES - (written - Atomics.load(control, INPUT_READ));
  const count = Math.min(room, bytes.length);
  for (let i = 0; i < count; i++) ring[(written + i) % RING_BYTES] = bytes[i];
  Atomics.store(control, INPUT_WRITTEN, written + count);
  wake(block);
}

export function interrupt(block) {
  Atomics.store(block.control, INTERRUPT, 1);
  wake(block);
}

// The fields of the block as the module's library reads them (web/wasm/library.js).
export function hostFields(block) {
  return {
    control: block.control,
    ring: block.ring,
    SEQUENCE,
    INTERRUPT,
    INPUT_WRITTEN,
    INPUT_READ,
    MODE,
    ROWS,
    COLUMNS,
    MODE_CANONICAL,
    MODE_ECHO,
    MODE_CR_TO_LF,
  };
}
