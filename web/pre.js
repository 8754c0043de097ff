// Runs inside the game's module before it starts: the saved-progress folder on
// IndexedDB, its sync after each write, and sound resumed by the first touch.
Module.preRun = Module.preRun || [];
Module.preRun.push(function () {
  FS.mkdir('/data');
  Module.fkStorage = 'memory';
  var done = function (err) {
    Module.fkStorage = err ? 'memory' : 'idb';
    if (err) console.warn('Saved progress: this browser keeps no storage (' + err + '); playing with progress in memory');
    removeRunDependency('fk-idbfs');
  };
  addRunDependency('fk-idbfs');
  try {
    if (!window.indexedDB) throw 'no IndexedDB';
    FS.mount(IDBFS, {}, '/data');
    FS.syncfs(true, function (err) { done(err); });
  } catch (e) {
    done(e && e.message ? e.message : String(e));
  }
});

(function () {
  var busy = false, again = false, warned = false;
  // Called after every committed write: copies the folder to IndexedDB.  Writes that
  // come while a copy runs are taken by one more copy after it, so none is left behind.
  Module.fkPersist = function () {
    if (Module.fkStorage !== 'idb') return;
    if (busy) { again = true; return; }
    busy = true;
    FS.syncfs(false, function (err) {
      busy = false;
      if (err && !warned) {
        warned = true;
        console.warn('Saved progress: cannot write to IndexedDB (' + err + ')');
        if (Module.fkNotice) Module.fkNotice('Progress could not be saved in this browser');
      }
      if (again) { again = false; Module.fkPersist(); }
    });
  };
  /** True when every write so far is in IndexedDB. */
  Module.fkPersisted = function () { return !busy && !again; };
})();

// Browsers let sound start only from a touch, click or key: resume the game's audio then.
Module.fkResumeAudio = function () {
  try {
    if (typeof AL !== 'undefined' && AL.currentCtx && AL.currentCtx.audioCtx &&
        AL.currentCtx.audioCtx.state === 'suspended') AL.currentCtx.audioCtx.resume();
  } catch (e) { /* no sound: the game plays on */ }
};

// Files the page generated while the game downloaded go into its resources before it starts.
Module.preRun.push(function () {
  if (!Module.fkGenerated) return;
  addRunDependency('fk-generated');
  Module.fkGenerated.then(function (files) {
    files.forEach(function (f) {
      var slash = f.path.lastIndexOf('/');
      FS.mkdirTree('/resources' + f.path.substr(0, slash));
      FS.writeFile('/resources' + f.path, f.data);
    });
    removeRunDependency('fk-generated');
  }, function (e) {
    console.error('Generating the resources failed: ' + e);
    removeRunDependency('fk-generated'); // the game plays on without them, as on a desktop with missing files
  });
});
