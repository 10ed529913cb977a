// The page's half of the web player, run before the game's module starts: the command line from
// the page's address, the saved game on IndexedDB, the back gesture, and the figures the page
// keeps for tests (Module.pvStats).

(function () {
  'use strict';
  var SAVE_DIR = '/parvolo';

  // ---- the command line: a few page parameters, the rest ignored ---------------------------
  // ?autopilot&mode=career&level=1 plays that level from the menu (as --autopilot does);
  // ?autopilot=level lets the player go through the menus and hands the wheel over in the level.
  var q = new URLSearchParams(window.location.search);
  var args = [];
  var autopilot = q.get('autopilot');
  if (autopilot === 'level') {
    Module.pvAutopilotInLevel = true;
  } else if (autopilot !== null) {
    args.push('--autopilot');
    if (q.get('mode')) args.push('--mode', q.get('mode'));
    if (q.get('level')) args.push('--level', q.get('level'));
  }
  if (q.get('quality') !== null) args.push('--quality', q.get('quality'));
  ['mute', 'stats', 'offline'].forEach(function (flag) {
    if (q.has(flag)) args.push('--' + flag);
  });
  Module.arguments = args;

  // ---- figures for the page and its tests ------------------------------------------------------
  var stats = Module.pvStats = {
    started: performance.now(), firstFrameMs: -1, scenes: {}, frames: 0, scene: '',
    saves: 0, saveErrors: 0, savesReadable: true, failed: '', stopped: false,
    cpuMs: []  // the game's own time in each of the last 600 frames (update and draw calls)
  };
  Module.pvFirstFrame = function () { stats.firstFrameMs = performance.now(); };
  Module.pvFrame = function (frames, cpuMs, scene) {
    stats.frames = frames;
    stats.scene = scene;
    stats.cpuMs.push(cpuMs);
    if (stats.cpuMs.length > 600) stats.cpuMs.shift();
    if (scene && !(scene in stats.scenes)) stats.scenes[scene] = performance.now();
  };
  Module.pvFailed = function (why) {
    stats.failed = why;
    if (Module.pvShowProblem) Module.pvShowProblem(why);
  };
  Module.pvStopped = function () { stats.stopped = true; };

  // ---- the back gesture as the back key -------------------------------------------------------
  // One history entry of our own: each back press pops it, counts, and puts it back.
  var backPresses = 0;
  try {
    window.history.pushState({ parvolo: true }, '');
    window.addEventListener('popstate', function () {
      backPresses++;
      window.history.pushState({ parvolo: true }, '');
    });
  } catch (e) { /* a page in a sandboxed frame has no history: Escape still works */ }
  Module.pvTakeBack = function () {
    if (backPresses === 0) return 0;
    backPresses--;
    return 1;
  };

  // ---- sound: browsers let it start on the first touch, click or key --------------------------
  Module.pvResumeAudio = function () {
    var ctx = Module.SDL2 && Module.SDL2.audioContext;
    if (ctx && ctx.state === 'suspended' && ctx.resume) ctx.resume().catch(function () {});
  };
  ['touchend', 'mouseup', 'keydown'].forEach(function (type) {
    window.addEventListener(type, Module.pvResumeAudio, true);
  });

  // ---- the saved game on IndexedDB ------------------------------------------------------------
  // The store writes its folder as on the desktop (temporary file, rename); every rename into
  // the folder is followed by a copy of the folder to IndexedDB, in one transaction, so a tab
  // closed mid-save keeps the copy before it. When the stored copy cannot be read, nothing is
  // ever written back: a later visit may still read it.
  var syncing = false, again = false, scheduled = false;
  function writeSaves() {
    if (!stats.savesReadable) return;
    if (syncing) { again = true; return; }
    syncing = true;
    FS.syncfs(false, function (err) {
      syncing = false;
      if (err) {
        stats.saveErrors++;
        console.error('parvolo: the saved game could not be written to the browser\'s storage: ' + err);
      } else {
        stats.saves++;
      }
      if (again) { again = false; writeSaves(); }
    });
  }
  Module.pvWriteSaves = writeSaves;
  function scheduleWrite() {
    if (scheduled) return;
    scheduled = true;
    // After the C++ call that renamed returns: the folder then holds a whole save.
    queueMicrotask(function () { scheduled = false; writeSaves(); });
  }

  Module.preRun = Module.preRun || [];
  Module.preRun.push(function () {
    ENV.PARVOLO_DATA_DIR = SAVE_DIR;
    FS.mkdir(SAVE_DIR);
    FS.mount(IDBFS, {}, SAVE_DIR);
    var rename = FS.rename;
    FS.rename = function (from, to) {
      var r = rename.apply(FS, arguments);
      if (String(to).indexOf(SAVE_DIR + '/') === 0) scheduleWrite();
      return r;
    };
    addRunDependency('parvolo-saves');
    FS.syncfs(true, function (err) {
      if (err) {
        stats.savesReadable = false;
        console.error('parvolo: the saved game in the browser\'s storage could not be read (' + err +
                      '); this visit plays without saving, the stored copy is left alone');
      }
      removeRunDependency('parvolo-saves');
    });
  });

  // Hidden or closed: the store writes now and the folder goes to IndexedDB at once.
  function flushNow() {
    if (Module._pv_web_flush && stats.frames > 0) Module._pv_web_flush();
    writeSaves();
  }
  document.addEventListener('visibilitychange', function () {
    if (document.visibilityState === 'hidden') flushNow();
  });
  window.addEventListener('pagehide', flushNow);
})();
