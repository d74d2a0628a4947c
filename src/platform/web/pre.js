// The page's side of the program, run before it starts: the game is played
// from /game (the page's data file), its saves, settings and system data live
// in /game/save, which is kept in the browser's IndexedDB. The saves are read
// back before the program starts and written back after every file the
// program writes there, so that closing the tab loses nothing.
Module['arguments'] = Module['arguments'] || ['/game'];
Module['preRun'] = [].concat(Module['preRun'] || []);
Module['preRun'].push(function () {
  var root = '/game/save';
  // One transfer at a time, the read-back first; what changes meanwhile is
  // written by the next.
  var running = true, again = false, queued = false;
  Module['saveSyncs'] = 0;
  FS.mkdirTree(root);
  FS.mount(IDBFS, {}, root);
  addRunDependency('saves');
  FS.syncfs(true, function (error) {
    if (error) console.warn('saves could not be read back: ' + error);
    running = false;
    removeRunDependency('saves');
    if (again) {
      again = false;
      sync();
    }
  });

  function under(path) {
    return typeof path === 'string' && (path === root || path.indexOf(root + '/') === 0);
  }
  function sync() {
    if (running) {
      again = true;
      return;
    }
    running = true;
    FS.syncfs(false, function (error) {
      running = false;
      if (error) console.warn('saves could not be written back: ' + error);
      else Module['saveSyncs']++;
      if (again) {
        again = false;
        sync();
      }
    });
  }
  // After the program's pass: a save writes a file and renames it in place.
  function soon() {
    if (queued) return;
    queued = true;
    setTimeout(function () {
      queued = false;
      sync();
    }, 0);
  }
  var close = FS.close;
  FS.close = function (stream) {
    var written = stream && (stream.flags & 3) !== 0 && under(stream.path);
    var result = close.apply(this, arguments);
    if (written) soon();
    return result;
  };
  ['rename', 'unlink', 'rmdir', 'mkdir'].forEach(function (name) {
    var original = FS[name];
    FS[name] = function (path, other) {
      var result = original.apply(this, arguments);
      if (under(path) || under(other)) soon();
      return result;
    };
  });
  addEventListener('pagehide', sync);
  addEventListener('visibilitychange', function () {
    if (document.visibilityState === 'hidden') sync();
  });
});
