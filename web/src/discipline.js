// The terminal's line discipline, the page's half: every typed byte goes to the interpreter at once, which
// reads lines (canonical mode, edited as a terminal edits them) or keys as the program set the terminal
// (web/wasm/library.js); the page shows what a terminal shows meanwhile: the echo of the line being typed and
// its editing. Ctrl-C and Ctrl-\ end the run in either mode, as their signals do.
import { MODE, MODE_CANONICAL, MODE_ECHO, interrupt, sendInput } from './host.js';

const encoder = new TextEncoder();

export class LineDiscipline {
  constructor(terminal, block) {
    this.terminal = terminal;
    this.block = block;
    this.shown = 0; // characters of the line being typed that the echo has shown
  }

  // `data` is what the terminal sends for the keys typed (xterm.js's onData).
  receive(data) {
    const mode = Atomics.load(this.block.control, MODE);
    const echo = (mode & MODE_ECHO) !== 0;
    if (data === '\x03' || data === '\x1c') {
      if (echo) this.terminal.write(data === '\x03' ? '^C' : '^\\');
      this.shown = 0;
      interrupt(this.block);
      return;
    }
    if (!(mode & MODE_CANONICAL)) {
      if (echo) this.terminal.write(data);
      sendInput(this.block, encoder.encode(data));
      return;
    }
    // The escape sequences of cursor and function keys have no place in a line: they are dropped whole.
    if (data.startsWith('\x1b')) return;
    let kept = '';
    for (const character of data) {
      if (character < ' ' && !'\r\n\t\x7f\b\x15\x04'.includes(character)) continue;
      kept += character;
      if (echo) this.show(character);
    }
    if (kept) sendInput(this.block, encoder.encode(kept));
  }

  show(character) {
    switch (character) {
      case '\r':
      case '\n':
        this.terminal.write('\r\n');
        this.shown = 0;
        return;
      case '\x7f':
      case '\b':
        if (this.shown > 0) {
          this.shown--;
          this.terminal.write('\b \b');
        }
        return;
      case '\x15': // Ctrl-U: the whole line
        this.terminal.write('\b \b'.repeat(this.shown));
        this.shown = 0;
        return;
      case '\x04':
        return;
      default:
        this.shown++;
        this.terminal.write(character);
    }
  }
}
