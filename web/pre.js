// Runs inside the game's module before it starts: the saved-progress folder on
// IndexedDB and its copies there, the packed sounds unpacked, and sound resumed by
// the first touch.
Module.preRun = Module.preRun || [];
Module.preRun.push(function () {
  FS.mkdir('/data');
  Module.fkStorage = 'memory';
  fkWatchTransactions();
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

// Emscripten's IDBFS answers its callback from the transaction's `error` and `complete`
// events only, and reads the error from the wrong object.  A transaction that aborts (a
// full quota does that at commit) fires neither, so the callback never came and every
// later copy waited behind it.  Every copy now ends exactly once, with the error the
// browser gave, whichever way its transaction ends.
function fkWatchTransactions() {
  var reconcile = IDBFS.reconcile;
  IDBFS.reconcile = function (src, dst, callback) {
    var db = src.type === 'remote' ? src.db : dst.db;
    var answered = false;
    var answer = function (err) {
      if (answered) return;
      answered = true;
      callback(err || null);
    };
    var open = db.transaction;
    db.transaction = function () {
      db.transaction = open;
      var tx = open.apply(db, arguments);
      var failure = function (fallback) {
        return function (e) {
          var err = tx.error || (e && e.target && e.target.error);
          answer(err ? (err.name + (err.message ? ': ' + err.message : '')) : fallback);
        };
      };
      tx.addEventListener('abort', failure('the transaction was aborted'));
      tx.addEventListener('error', failure('the transaction failed'));
      return tx;
    };
    try {
      reconcile(src, dst, answer);
    } catch (e) {
      answer(e && e.message ? e.message : String(e));
    } finally {
      db.transaction = open;
    }
  };
}

(function () {
  var busy = false, again = false, told = false, failing = false, retry = 0;
  // Copies the progress folder to IndexedDB; called after every committed write, at once
  // when the page goes to the background, and again a while after a copy failed (a full
  // quota may be freed).  Writes that come while a copy runs are taken by one more copy
  // after it, so none is left behind.
  Module.fkPersist = function () {
    if (Module.fkStorage !== 'idb') return;
    if (busy) { again = true; return; }
    busy = true;
    clearTimeout(retry);
    FS.syncfs(false, function (err) {
      busy = false;
      if (err) {
        if (!failing) Module.print('Saved progress: cannot write to IndexedDB (' + err + '); trying again');
        failing = true;
        if (!told) {
          told = true;
          if (Module.fkNotice) Module.fkNotice('Your progress cannot be saved right now (the browser\'s storage is full); the game keeps trying');
        }
        // The copy that failed is still to make: the files stay newer than IndexedDB's.
        again = false;
        retry = setTimeout(Module.fkPersist, 5000);
        return;
      }
      if (failing) {
        failing = false;
        told = false; // a later failure is told again
        Module.print('Saved progress: written to IndexedDB again');
      }
      if (again) { again = false; Module.fkPersist(); }
    });
  };
  /** True when every write so far is in IndexedDB. */
  Module.fkPersisted = function () { return !busy && !again && !failing; };
  /** True while copies to IndexedDB fail (the last one did). */
  Module.fkSaveFailing = function () { return failing; };

  // A page going to the background may be killed without another word: what the game
  // holds goes to its file and the file to IndexedDB at once.
  var flush = function () {
    if (!Module.fkStarted) return;
    if (Module._fk_prefs_flush) Module._fk_prefs_flush();
    Module.fkPersist();
  };
  document.addEventListener('visibilitychange', function () { if (document.visibilityState === 'hidden') flush(); });
  window.addEventListener('pagehide', flush);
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
function fkUnpackSounds() {
  var count = 0;
  (function walk(dir) {
    FS.readdir(dir).forEach(function (n) {
      if (n === '.' || n === '..') return;
      var p = dir + '/' + n;
      if (FS.isDir(FS.stat(p).mode)) return walk(p);
      if (!/\.wav\.fkd$/.test(n)) return;
      try {
        FS.writeFile(p.slice(0, -4), fkUnpackSound(FS.readFile(p)));
        ++count;
      } catch (e) {
        console.error('Sound ' + p + ' could not be unpacked: ' + e); // that clip stays silent
      }
      FS.unlink(p);
    });
  })('/resources');
  return count;
}
// Run once every run dependency is in, the data package among them, just before main.
// (Callbacks added to preRun run in the reverse order of adding, and the package's files
// may arrive after all of them: /resources can be missing or empty there.)
Module.preRun.push(function () {
  addOnPreMain(function () {
    try {
      Module.fkSoundsUnpacked = fkUnpackSounds();
    } catch (e) {
      console.error('The game\'s resources are missing (' + e + '): it starts without sound');
    }
  });
});
