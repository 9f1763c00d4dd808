// The program's side of the page, linked into skyvolta.js (emcc --js-library). Drawing, the
// overlay and the layout belong to the page's own script (page/skyvolta-page.js), reached as
// Module.skyvoltaPage; this file only hands calls over to it and keeps the one yield.

mergeInto(LibraryManager.library, {
  // The one call that yields to the browser (an ASYNCIFY import): for `ms` milliseconds, 0 for
  // a bare turn of the event loop, below 0 until skyvolta_wake(). Short timers are started from
  // a message task, where the browser's nesting clamp (at least 4 ms for timers set from
  // timers) does not apply.
  $skyvoltaYield: {waker: null, channel: null, turn: 0, onTurn: null},
  skyvolta_sleep__deps: ['$skyvoltaYield'],
  skyvolta_sleep__sig: 'vd',
  skyvolta_sleep: function(ms) {
    return Asyncify.handleSleep(function(wakeUp) {
      var y = skyvoltaYield;
      var timer = 0;
      var done = false;
      var finish = function() {
        if (done) return;
        done = true;
        if (timer) clearTimeout(timer);
        y.waker = null;
        y.onTurn = null;
        wakeUp();
      };
      y.waker = finish;
      if (ms < 0) return;
      if (ms >= 4) {
        timer = setTimeout(finish, ms);
        return;
      }
      if (!y.channel) {
        y.channel = new MessageChannel();
        y.channel.port1.onmessage = function(e) {
          if (e.data === y.turn && y.onTurn) y.onTurn();
        };
      }
      y.onTurn = ms > 0 ? function() { timer = setTimeout(finish, ms); } : finish;
      y.channel.port2.postMessage(++y.turn);
    });
  },

  // Ends the current sleep once the event handler that calls this has returned.
  skyvolta_wake__deps: ['$skyvoltaYield'],
  skyvolta_wake: function() {
    var w = skyvoltaYield.waker;
    if (w) queueMicrotask(w);
  },

  skyvolta_blit: function(imageData) {
    Module.skyvoltaPage.blit(HEAPU8.subarray(imageData, imageData + 320 * 200 * 4));
  },
  skyvolta_clear: function() {
    Module.skyvoltaPage.clear();
  },
  skyvolta_show_play: function(label) {
    Module.skyvoltaPage.showPlay(UTF8ToString(label));
  },
  skyvolta_started: function() {
    Module.skyvoltaPage.started();
  },
  skyvolta_key_wait_begins: function() {
    Module.skyvoltaPage.keyWaitBegins();
  },
  skyvolta_ended: function(status, ending, frame) {
    Module.skyvoltaPage.ended(status, UTF8ToString(ending), frame);
  },
  skyvolta_focus_screen: function() {
    Module.skyvoltaPage.focusScreen();
  },
  skyvolta_focus_changed: function(focused) {
    Module.skyvoltaPage.focusChanged(focused !== 0);
  },
  skyvolta_layout: function() {
    Module.skyvoltaPage.layout();
  },
  // Local time of day in milliseconds since midnight (the page may fix it, for tests).
  skyvolta_time_of_day_ms: function() {
    return Module.skyvoltaPage.timeOfDayMs();
  },
});
