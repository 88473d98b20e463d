// Runs inside the module before main(): the run's files and the standard streams. The Worker passes
// `corvaneRun` = {terminal, files: {name: text}, input: Uint8Array, environment: {NAME: value}} with the module.

Module['preRun'] = [].concat(Module['preRun'] || [], function () {
  var run = Module['corvaneRun'];
  FS.mkdir('/playground');
  FS.chdir('/playground');
  Object.keys(run.files).forEach(function (name) {
    FS.writeFile(name, run.files[name]);
  });
  Object.keys(run.environment).forEach(function (name) {
    ENV[name] = run.environment[name];
  });
  corvaneStreams.input = run.input || new Uint8Array(0);
  // After the runtime has opened its own standard streams: descriptors 0, 1 and 2 go to the run's devices.
  addOnPreMain(function () {
    var paths = corvaneStreams.open(run.terminal);
    for (var fd = 0; fd <= 2; fd++) {
      var stream = FS.getStream(fd);
      if (stream) FS.close(stream);
    }
    FS.open(paths[0], 'r');
    FS.open(paths[1], 'w');
    FS.open(paths[2], 'w');
  });
});
