#!/usr/bin/env python3
"""Runs one end-to-end case through the real corvane binary and compares what it did.

    run_case.py CORVANE_BINARY CASE_DIR

A case is a folder holding prog.bas and, optionally:
  args            the arguments, one per line (default: the single argument prog.bas)
  stdin           bytes fed to standard input (default: /dev/null)
  env             extra environment, KEY=VALUE per line
  files/          copied into the scratch folder before the run
  expect.stdout   exact standard output (default: empty)
  expect.stderr   exact standard error (default: empty)
  expect.code     exit status (default: 0)
  expect.files/   files that must exist afterwards in the scratch folder, byte for byte
  absent.files    names (one per line) that must not exist afterwards
  timeout         seconds the run may take (default: 30)
  peer.py         a helper started first in the scratch folder (network peers); the first line it prints is
                  its port, put in place of @PORT@ in prog.bas, args, stdin and env. The runner waits for it
                  to end after the program and fails the case when it exits non-zero.
  run.sh          instead of running corvane directly, run this script with bash in the scratch folder
                  ($CORVANE names the binary); its output and status are compared as above.
  expect.screen   run inside a detached tmux of size `screen.size` (default 80x25); the pane's text after the
                  program ends (capture-pane -p) must equal this file, with a "$ " written after the program
                  standing for the shell's prompt. expect.screen.ansi compares capture-pane -p -e instead.
                  `keys` lists what to type: a line "sleep S" waits, "wait TEXT" waits until TEXT shows on
                  the screen, any other line is passed to tmux send-keys as its arguments (split like a shell
                  would). Every tmux case also checks that the terminal modes are unchanged by the run, the
                  cursor is visible and the prompt starts a line in the default colours.
Every run happens in a fresh scratch folder, which is the current directory of the program.
"""
import os
import shlex
import shutil
import signal
import subprocess
import sys
import tempfile
import time


def read(path, default=None):
    try:
        with open(path, "rb") as f:
            return f.read()
    except FileNotFoundError:
        return default


def show(data):
    text = data.decode("utf-8", "backslashreplace")
    return text if len(text) < 4000 else text[:4000] + "\n...(cut)"


class Case:
    def __init__(self, binary, case_dir):
        self.binary = os.path.abspath(binary)
        self.dir = os.path.abspath(case_dir)
        self.failures = []
        self.port = None

    def file(self, name, default=None):
        return read(os.path.join(self.dir, name), default)

    def substitute(self, data):
        if data is None or self.port is None:
            return data
        return data.replace(b"@PORT@", self.port.encode())

    def check(self, what, expected, actual):
        if expected == actual:
            return
        if b"\0" in expected or b"\0" in actual:
            # Binary content (a program image): where it first differs, in hex.
            at = next((i for i, (e, a) in enumerate(zip(expected, actual)) if e != a), min(len(expected), len(actual)))
            start = max(0, at - 8)
            self.failures.append(f"{what} differs from byte {at} on ({len(expected)} bytes expected, {len(actual)} "
                                 f"written)\n--- expected from byte {start} ---\n{expected[start:at + 16].hex(' ')}"
                                 f"\n--- actual from byte {start} ---\n{actual[start:at + 16].hex(' ')}")
            return
        self.failures.append(f"{what} differs\n--- expected ---\n{show(expected)}\n--- actual ---\n{show(actual)}")

    def prepare(self, scratch):
        files = os.path.join(self.dir, "files")
        if os.path.isdir(files):
            shutil.copytree(files, scratch, dirs_exist_ok=True)
        env = dict(os.environ)
        # A case sees only the network configuration it names itself.
        env.pop("WATTCP.CFG", None)
        env.pop("WATTCP_CFG", None)
        env["CORVANE"] = self.binary
        for line in self.substitute(self.file("env", b"")).decode().splitlines():
            if "=" in line:
                key, value = line.split("=", 1)
                env[key] = value
        program = self.substitute(self.file("prog.bas"))
        with open(os.path.join(scratch, "prog.bas"), "wb") as f:
            f.write(program)
        return env

    def start_peer(self, scratch, env):
        peer = os.path.join(self.dir, "peer.py")
        if not os.path.exists(peer):
            return None
        process = subprocess.Popen([sys.executable, peer], cwd=scratch, env=env,
                                   stdout=subprocess.PIPE, stderr=subprocess.PIPE)
        line = process.stdout.readline().decode().strip()
        if not line:
            process.kill()
            raise RuntimeError("peer.py printed no port: " + show(process.stderr.read()))
        self.port = line
        return process

    def arguments(self):
        args = self.substitute(self.file("args"))
        if args is None:
            return ["prog.bas"]
        return [a for a in args.decode().split("\n") if a != ""]

    def run_direct(self, scratch, env, timeout):
        stdin = self.substitute(self.file("stdin"))
        command = [self.binary] + self.arguments()
        if os.path.exists(os.path.join(self.dir, "run.sh")):
            command = ["bash", os.path.join(self.dir, "run.sh")]
        # The case runs in a session of its own, so that a time-out ends every process it started, not only
        # the first: nothing a failed case left running may go on spending the machine's time.
        process = subprocess.Popen(command, cwd=scratch, env=env, start_new_session=True,
                                   stdin=subprocess.PIPE if stdin is not None else subprocess.DEVNULL,
                                   stdout=subprocess.PIPE, stderr=subprocess.PIPE)
        try:
            stdout, stderr = process.communicate(input=stdin, timeout=timeout)
        except subprocess.TimeoutExpired:
            os.killpg(process.pid, signal.SIGKILL)
            stdout, _ = process.communicate()
            self.failures.append(f"timed out after {timeout} s; stdout so far:\n{show(stdout or b'')}")
            return
        finally:
            try:
                os.killpg(process.pid, signal.SIGKILL) # whatever the case left behind
            except (ProcessLookupError, PermissionError):
                pass
        result = subprocess.CompletedProcess(command, process.returncode, stdout, stderr)
        self.check("stdout", self.file("expect.stdout", b""), result.stdout)
        self.check("stderr", self.file("expect.stderr", b""), result.stderr)
        code = int(self.file("expect.code", b"0").decode().strip() or 0)
        if result.returncode != code:
            self.failures.append(f"exit status {result.returncode}, expected {code}\nstderr:\n{show(result.stderr)}")

    def run_tmux(self, scratch, env, timeout):
        size = self.file("screen.size", b"80x25").decode().strip()
        width, height = size.split("x")
        socket = f"corvane-e2e-{os.getpid()}"
        tmux = ["tmux", "-L", socket, "-f", "/dev/null"]
        command = " ".join(shlex.quote(a) for a in [self.binary] + self.arguments())
        # The pane's shell takes its environment from the tmux server, and TERM from tmux itself: the case's own
        # variables (TERM=dumb, NO_COLOR=1) are set on the command.
        settings = [line for line in self.substitute(self.file("env", b"")).decode().splitlines() if "=" in line]
        if settings:
            command = "env " + " ".join(shlex.quote(a) for a in settings) + " " + command
        stdin = self.file("stdin")
        if stdin is not None:
            with open(os.path.join(scratch, "stdin.txt"), "wb") as f:
                f.write(stdin)
            command += " < stdin.txt"
        # After the program a "$ " stands for the shell's prompt, so the screen shows where the prompt lands and
        # in which colours. The terminal modes are compared before and after the run. The pane then stays alive
        # (no remain-on-exit, whose message would scroll the screen) until the server is killed.
        # The shell catches Ctrl-C (a handler, unlike an ignored signal, is not inherited), so a key test that
        # sends C-c ends the program and not the shell.
        script = (f"trap : INT QUIT; before=$(stty -g); {command}; status=$?; after=$(stty -g); "
                  f"[ \"$before\" = \"$after\" ] || echo \"$before -> $after\" > tty.changed; "
                  f"printf '$ '; echo $status > exit.status; exec sleep 3600")
        env = dict(env)
        env.setdefault("TERM", "xterm-256color")
        env.pop("NO_COLOR", None)
        env.pop("TMUX", None)
        try:
            subprocess.run(tmux + ["new-session", "-d", "-x", width, "-y", height, "-s", "case",
                                   "-c", scratch, "sh", "-c", script], env=env, check=True)
            status_file = os.path.join(scratch, "exit.status")
            for line in self.file("keys", b"").decode().splitlines():
                if not line.strip():
                    continue
                if line.startswith("sleep "):
                    time.sleep(float(line.split()[1]))
                elif line.startswith("wait "):
                    # "wait TEXT": hold the keys back until TEXT shows on the screen, so that they come once the
                    # program reads keys (typed earlier, the terminal would still echo them).
                    text = line[len("wait "):].encode()
                    wait_until = time.time() + timeout
                    while time.time() < wait_until:
                        pane = subprocess.run(tmux + ["capture-pane", "-t", "case", "-p"], env=env,
                                              stdout=subprocess.PIPE).stdout
                        if text in pane:
                            break
                        time.sleep(0.05)
                    else:
                        self.failures.append(f"the screen never showed {text!r}")
                else:
                    subprocess.run(tmux + ["send-keys", "-t", "case"] + shlex.split(line), env=env)
            deadline = time.time() + timeout
            while not os.path.exists(status_file) and time.time() < deadline:
                time.sleep(0.05)
            if not os.path.exists(status_file):
                self.failures.append(f"program did not end within {timeout} s")
            time.sleep(0.2)
            for name, flags in (("expect.screen", ["-p"]), ("expect.screen.ansi", ["-p", "-e"])):
                expected = self.file(name)
                if expected is None:
                    continue
                screen = subprocess.run(tmux + ["capture-pane", "-t", "case"] + flags, env=env,
                                        stdout=subprocess.PIPE).stdout
                self.check(name, expected, screen)
            code = int(self.file("expect.code", b"0").decode().strip() or 0)
            actual = read(status_file, b"").decode().strip()
            if actual and int(actual) != code:
                self.failures.append(f"exit status {actual}, expected {code}")
            changed = read(os.path.join(scratch, "tty.changed"))
            if changed is not None:
                self.failures.append(f"terminal modes changed by the run: {show(changed)}")
            cursor = subprocess.run(tmux + ["display-message", "-p", "-t", "case", "#{cursor_flag}"], env=env,
                                    stdout=subprocess.PIPE).stdout.strip()
            if cursor != b"1":
                self.failures.append("the cursor was left hidden")
            attributes = subprocess.run(tmux + ["capture-pane", "-t", "case", "-p", "-e"], env=env,
                                        stdout=subprocess.PIPE).stdout
            lines = attributes.replace(b"\x1b[0m", b"").split(b"\n")
            if os.path.exists(status_file) and not any(line.startswith(b"$") for line in lines):
                self.failures.append(f"the prompt does not start a line in the default colours:\n{show(attributes)}")
        finally:
            subprocess.run(tmux + ["kill-server"], env=env, stderr=subprocess.DEVNULL)

    def run(self):
        timeout = float(self.file("timeout", b"30").decode().strip())
        with tempfile.TemporaryDirectory(prefix="corvane-e2e-") as scratch:
            os.chmod(scratch, 0o777)
            env = self.prepare(scratch)
            peer = self.start_peer(scratch, env)
            if peer is not None:
                env = self.prepare(scratch)  # again, now that the port is known
            try:
                if self.file("expect.screen") is not None or self.file("expect.screen.ansi") is not None:
                    self.run_tmux(scratch, env, timeout)
                else:
                    self.run_direct(scratch, env, timeout)
            finally:
                if peer is not None:
                    try:
                        peer_out, peer_err = peer.communicate(timeout=10)
                        if peer.returncode != 0:
                            self.failures.append(f"peer.py exited with {peer.returncode}\n{show(peer_err)}")
                    except subprocess.TimeoutExpired:
                        peer.kill()
                        self.failures.append("peer.py did not end")
            expected_files = os.path.join(self.dir, "expect.files")
            if os.path.isdir(expected_files):
                for root, _, names in os.walk(expected_files):
                    for name in names:
                        path = os.path.join(root, name)
                        relative = os.path.relpath(path, expected_files)
                        actual = read(os.path.join(scratch, relative))
                        if actual is None:
                            self.failures.append(f"file {relative} was not written")
                        else:
                            self.check(f"file {relative}", read(path), actual)
            for name in self.file("absent.files", b"").decode().split():
                if os.path.exists(os.path.join(scratch, name)):
                    self.failures.append(f"file {name} exists but should not")
        return self.failures


def main():
    if len(sys.argv) != 3:
        print(__doc__, file=sys.stderr)
        return 2
    failures = Case(sys.argv[1], sys.argv[2]).run()
    for failure in failures:
        print(failure)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
