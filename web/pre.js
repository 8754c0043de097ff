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

/** The state of the game's sound output ('running', 'suspended', or 'none' without one). */
Module.fkAudioState = function () {
  return typeof AL !== 'undefined' && AL.currentCtx && AL.currentCtx.audioCtx ? AL.currentCtx.audioCtx.state : 'none';
};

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

// Sounds come packed (web/pack_sounds.py: sample differences, low then high bytes, which
// compress better on the way); they are turned back into the WAV files the game reads.
function fkUnpackSound(b) {
  var dv = new DataView(b.buffer, b.byteOffset, b.byteLength);
  var hl = dv.getUint32(4, true), ch = dv.getUint32(8, true), n = dv.getUint32(12, true), tl = dv.getUint32(16, true);
  var at = 20, lo = at + hl, hi = lo + n;
  if (b.length !== 20 + hl + 2 * n + tl) throw new Error('damaged sound file');
  var out = new Uint8Array(hl + 2 * n + tl);
  out.set(b.subarray(at, at + hl), 0);
  var samples = new DataView(out.buffer, hl, 2 * n), prev = new Int32Array(ch);
  for (var i = 0, c = 0; i < n; ++i) {
    var v = ((prev[c] + (b[lo + i] | (b[hi + i] << 8))) << 16) >> 16;
    prev[c] = v;
    samples.setInt16(2 * i, v, true);
    if (++c === ch) c = 0;
  }
  out.set(b.subarray(hi + n), hl + 2 * n);
  return out;
}
Module.preRun.push(function () {
  (function walk(dir) {
    var names;
    try { names = FS.readdir(dir); } catch (e) { return; }
    names.forEach(function (n) {
      if (n === '.' || n === '..') return;
      var p = dir + '/' + n;
      if (FS.isDir(FS.stat(p).mode)) return walk(p);
      if (!/\.wav\.fkd$/.test(n)) return;
      try {
        FS.writeFile(p.slice(0, -4), fkUnpackSound(FS.readFile(p)));
      } catch (e) {
        console.warn('Sound ' + p + ' could not be unpacked: ' + e); // that clip stays silent
      }
      FS.unlink(p);
    });
  })('/resources');
});
