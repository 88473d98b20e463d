// The terminal's line discipline, in the page: what a Unix terminal does with typed keys before a program
// reads them. In canonical mode (the program reads lines) the page echoes and edits the line and sends it
// whole on Enter; in key mode (the program reads keys) every byte goes to the interpreter unchanged, where its
// key decoder makes PC key codes of them. Ctrl-C and Ctrl-\ end the run in either mode, as their signals do.
import { MODE, MODE_CANONICAL, MODE_CR_TO_LF, MODE_ECHO, endInput, interrupt, sendInput } from './host.js';

const encoder = new TextEncoder();

export class LineDiscipline {
  constructor(terminal, block) {
    this.terminal = terminal;
    this.block = block;
    this.line = []; // the characters of the line being edited
  }

  // `data` is what the terminal sends for the keys typed (xterm.js's onData).
  receive(data) {
    const mode = Atomics.load(this.block.control, MODE);
    if (data === '\x03' || data === '\x1c') {
      if (mode & MODE_ECHO) this.terminal.write(data === '\x03' ? '^C' : '^\\');
      this.line = [];
      interrupt(this.block);
      return;
    }
    if (!(mode & MODE_CANONICAL)) {
      if (mode & MODE_ECHO) this.terminal.write(data);
      sendInput(this.block, encoder.encode(data));
      return;
    }
    // The escape sequences of cursor and function keys have no place in a line: they are dropped whole.
    if (data.startsWith('\x1b')) return;
    for (const character of data) this.edit(character, mode);
  }

  edit(character, mode) {
    const echo = (text) => {
      if (mode & MODE_ECHO) this.terminal.write(text);
    };
    switch (character) {
      case '\r':
      case '\n': {
        const end = character === '\r' && !(mode & MODE_CR_TO_LF) ? '\r' : '\n';
        echo('\r\n');
        this.send(this.line.join('') + end);
        return;
      }
      case '\x7f':
      case '\b':
        if (this.line.length > 0) {
          this.line.pop();
          echo('\b \b');
        }
        return;
      case '\x15': // Ctrl-U: the whole line
        echo('\b \b'.repeat(this.line.length));
        this.line = [];
        return;
      case '\x04': // Ctrl-D: the line as it is, or the end of the input on an empty line
        if (this.line.length === 0) endInput(this.block);
        else this.send(this.line.join(''));
        return;
      default:
        if (character < ' ' && character !== '\t') return;
        this.line.push(character);
        echo(character);
    }
  }

  send(text) {
    this.line = [];
    sendInput(this.block, encoder.encode(text));
  }
}
