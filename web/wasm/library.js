// The interpreter's host in the browser, as the WebAssembly module calls it: the standard streams of a run,
// the terminal's modes and size, and the wait for input, a key or the Stop button. The Worker that runs the
// module hands in `Module.corvaneHost` (see web/src/host.js for the shared control block); pre.js opens the
// standard streams on the devices made here.

mergeInto(LibraryManager.library, {
  // The streams of one run. In a terminal run, standard input, output and error are one terminal device fed
  // by the page's keyboard; in a plain run (window.corvane.run) input is a fixed text and output is collected.
  $corvaneStreams__deps: ['$FS'],
  $corvaneStreams: {
    TERMINAL_DEVICE: 0,
    // The terminal's settings as the program last set them (termios fields), starting as a shell leaves them:
    // canonical input with echo, CR read as LF, signals from the keyboard.
    iflag: 0x500, // ICRNL | IXON
    oflag: 0x5, // OPOST | ONLCR
    cflag: 0xbf, // B38400 | CS8 | CREAD
    lflag: 0x8a3b, // ISIG | ICANON | ECHO | ECHOE | ECHOK | ECHOCTL | ECHOKE | IEXTEN
    input: null, // the bytes of a plain run's standard input
    inputAt: 0,

    host: function () {
      return Module['corvaneHost'];
    },

    // Tells the page how to treat the keys typed from now on (its line discipline).
    publishMode: function () {
      var host = corvaneStreams.host();
      var mode = 0;
      if (corvaneStreams.lflag & 0x2) mode |= host.MODE_CANONICAL;
      if (corvaneStreams.lflag & 0x8) mode |= host.MODE_ECHO;
      if (corvaneStreams.iflag & 0x100) mode |= host.MODE_CR_TO_LF;
      Atomics.store(host.control, host.MODE, mode);
    },

    // The terminal's input: the page puts every typed byte into the ring as it comes, so that keys typed
    // ahead reach a program that reads keys as they were typed. In canonical mode a read takes one line,
    // edited as a terminal edits it (Backspace, Ctrl-U; Ctrl-D ends the input on an empty line); the page
    // only shows the editing.
    cooked: [], // the rest of a line already taken out of the ring, for the next reads
    ended: false, // a Ctrl-D on an empty line was read: the next read returns nothing, the end of the input

    canonical: function () {
      return (corvaneStreams.lflag & 0x2) !== 0;
    },

    // In canonical mode: takes the first whole line out of the ring into `cooked`; false when none is there.
    cookLine: function () {
      var host = corvaneStreams.host();
      var control = host.control;
      var written = Atomics.load(control, host.INPUT_WRITTEN);
      var read = Atomics.load(control, host.INPUT_READ);
      var crToLf = (corvaneStreams.iflag & 0x100) !== 0;
      var line = [];
      for (var at = read; at < written; at++) {
        var byte = host.ring[at % host.ring.length];
        if (byte === 13 && crToLf) byte = 10;
        if (byte === 10 || byte === 4) {
          Atomics.store(control, host.INPUT_READ, at + 1);
          if (byte === 10) line.push(10);
          else if (line.length === 0) corvaneStreams.ended = true;
          corvaneStreams.cooked = corvaneStreams.cooked.concat(line);
          return true;
        }
        if (byte === 127 || byte === 8) line.pop();
        else if (byte === 21) line = [];
        else line.push(byte);
      }
      return false;
    },

    // Whether a read would return at once.
    inputReady: function () {
      if (corvaneStreams.cooked.length > 0 || corvaneStreams.ended) return true;
      if (corvaneStreams.canonical()) return corvaneStreams.cookLine();
      var host = corvaneStreams.host();
      return Atomics.load(host.control, host.INPUT_WRITTEN) !== Atomics.load(host.control, host.INPUT_READ);
    },

    // Takes at most `length` bytes of input into `buffer` at `offset`: the cooked line first, then (in key
    // mode) the bytes as typed. 0 when nothing is there.
    takeInput: function (buffer, offset, length) {
      var cooked = corvaneStreams.cooked;
      if (cooked.length > 0) {
        var count = Math.min(length, cooked.length);
        for (var i = 0; i < count; i++) buffer[offset + i] = cooked[i];
        corvaneStreams.cooked = cooked.slice(count);
        return count;
      }
      if (corvaneStreams.canonical()) return 0;
      var host = corvaneStreams.host();
      var control = host.control;
      var written = Atomics.load(control, host.INPUT_WRITTEN);
      var read = Atomics.load(control, host.INPUT_READ);
      var taken = Math.min(length, written - read);
      for (var j = 0; j < taken; j++) buffer[offset + j] = host.ring[(read + j) % host.ring.length];
      Atomics.store(control, host.INPUT_READ, read + taken);
      return taken;
    },

    open: function (terminal) {
      var host = corvaneStreams.host();
      var send = function (kind, buffer, offset, length) {
        host.output(kind, new Uint8Array(buffer.subarray(offset, offset + length)));
        return length;
      };
      var makeOutput = function (kind) {
        return {
          write: function (stream, buffer, offset, length) {
            return send(kind, buffer, offset, length);
          },
        };
      };
      FS.mkdir('/dev/corvane');
      if (terminal) {
        var device = FS.makedev(90, 0);
        corvaneStreams.TERMINAL_DEVICE = device;
        FS.registerDevice(device, {
          // The C library's isatty asks whether the stream has a terminal (its file type is then a character
          // device's); the terminal controls are answered below.
          open: function (stream) {
            stream.tty = { device: device };
          },
          read: function (stream, buffer, offset, length) {
            // A read on a terminal blocks until a key comes; the Stop button interrupts it.
            for (;;) {
              var sequence = Atomics.load(host.control, host.SEQUENCE);
              if (corvaneStreams.inputReady()) {
                var count = corvaneStreams.takeInput(buffer, offset, length);
                if (count > 0) return count;
                corvaneStreams.ended = false;
                return 0;
              }
              if (Atomics.load(host.control, host.INTERRUPT) !== 0) throw new FS.ErrnoError({{{ cDefine('EINTR') }}});
              Atomics.wait(host.control, host.SEQUENCE, sequence);
            }
          },
          write: function (stream, buffer, offset, length) {
            return send('terminal', buffer, offset, length);
          },
        });
        FS.mkdev('/dev/corvane/terminal', 0x1b6, device);
        corvaneStreams.publishMode();
        return ['/dev/corvane/terminal', '/dev/corvane/terminal', '/dev/corvane/terminal'];
      }
      FS.registerDevice(FS.makedev(91, 0), {
        read: function (stream, buffer, offset, length) {
          var input = corvaneStreams.input;
          var count = Math.min(length, input.length - corvaneStreams.inputAt);
          buffer.set(input.subarray(corvaneStreams.inputAt, corvaneStreams.inputAt + count), offset);
          corvaneStreams.inputAt += count;
          return count;
        },
      });
      FS.registerDevice(FS.makedev(91, 1), makeOutput('stdout'));
      FS.registerDevice(FS.makedev(91, 2), makeOutput('stderr'));
      FS.mkdev('/dev/corvane/stdin', 0x124, FS.makedev(91, 0));
      FS.mkdev('/dev/corvane/stdout', 0x92, FS.makedev(91, 1));
      FS.mkdev('/dev/corvane/stderr', 0x92, FS.makedev(91, 2));
      return ['/dev/corvane/stdin', '/dev/corvane/stdout', '/dev/corvane/stderr'];
    },

    isTerminal: function (stream) {
      return corvaneStreams.TERMINAL_DEVICE !== 0 && stream.node.rdev === corvaneStreams.TERMINAL_DEVICE;
    },
  },

  // The terminal controls the C library asks for: only the terminal device is one (isatty asks for the
  // window size). The size is the page's terminal's; the modes go to the page's line discipline.
  __syscall_ioctl__deps: ['$corvaneStreams', '$SYSCALLS'],
  __syscall_ioctl: function (fd, op, varargs) {
    var stream = SYSCALLS.getStreamFromFD(fd);
    if (!corvaneStreams.isTerminal(stream)) return -{{{ cDefine('ENOTTY') }}};
    SYSCALLS.varargs = varargs;
    var host = corvaneStreams.host();
    switch (op) {
      case {{{ cDefine('TCGETS') }}}: {
        var termios = SYSCALLS.get();
        HEAPU8.fill(0, termios, termios + 60);
        HEAP32[termios >> 2] = corvaneStreams.iflag;
        HEAP32[(termios + 4) >> 2] = corvaneStreams.oflag;
        HEAP32[(termios + 8) >> 2] = corvaneStreams.cflag;
        HEAP32[(termios + 12) >> 2] = corvaneStreams.lflag;
        HEAPU8[termios + 17 + 6] = 1; // VMIN
        return 0;
      }
      case {{{ cDefine('TCSETS') }}}:
      case {{{ cDefine('TCSETSW') }}}:
      case {{{ cDefine('TCSETSF') }}}: {
        var settings = SYSCALLS.get();
        corvaneStreams.iflag = HEAP32[settings >> 2];
        corvaneStreams.oflag = HEAP32[(settings + 4) >> 2];
        corvaneStreams.cflag = HEAP32[(settings + 8) >> 2];
        corvaneStreams.lflag = HEAP32[(settings + 12) >> 2];
        corvaneStreams.publishMode();
        return 0;
      }
      case {{{ cDefine('TIOCGWINSZ') }}}: {
        var size = SYSCALLS.get();
        HEAP16[size >> 1] = Atomics.load(host.control, host.ROWS);
        HEAP16[(size + 2) >> 1] = Atomics.load(host.control, host.COLUMNS);
        HEAP16[(size + 4) >> 1] = 0;
        HEAP16[(size + 6) >> 1] = 0;
        return 0;
      }
      case {{{ cDefine('TIOCGPGRP') }}}: {
        HEAP32[SYSCALLS.get() >> 2] = 0;
        return 0;
      }
      case {{{ cDefine('TIOCSPGRP') }}}:
        return 0;
      default:
        return -{{{ cDefine('EINVAL') }}};
    }
  },

  // The wait (platform/web_wait.cpp). The sequence number changes whenever the page puts something in: a key,
  // the end of the input, the Stop button.
  corvane_host_sequence__deps: ['$corvaneStreams'],
  corvane_host_sequence: function () {
    var host = corvaneStreams.host();
    return Atomics.load(host.control, host.SEQUENCE);
  },
  // 1 when the page asked the run to end (Stop, or Ctrl-C typed in the terminal); takes the request.
  corvane_host_take_interrupt__deps: ['$corvaneStreams'],
  corvane_host_take_interrupt: function () {
    var host = corvaneStreams.host();
    return Atomics.exchange(host.control, host.INTERRUPT, 0) !== 0 ? 1 : 0;
  },
  // 1 when a read of standard input would not block: bytes are there, or the input has ended.
  corvane_host_input_ready__deps: ['$corvaneStreams'],
  corvane_host_input_ready: function () {
    if (corvaneStreams.TERMINAL_DEVICE === 0) return 1;
    return corvaneStreams.inputReady() ? 1 : 0;
  },
  // Blocks the Worker until the sequence number is no longer `sequence` or `milliseconds` pass (-1: no limit).
  corvane_host_sleep__deps: ['$corvaneStreams'],
  corvane_host_sleep: function (sequence, milliseconds) {
    var host = corvaneStreams.host();
    Atomics.wait(host.control, host.SEQUENCE, sequence, milliseconds < 0 ? Infinity : milliseconds);
  },
});
