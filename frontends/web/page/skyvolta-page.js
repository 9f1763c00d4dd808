// The page around the game: it loads the program (skyvolta.js and skyvolta.wasm), sizes the
// canvas, draws the pages the program hands over, and shows the start button, the hint and any
// failure in words. The program reaches it as Module.skyvoltaPage (see web_library.js).
'use strict';

(function () {
  const PAGE_WIDTH = 320;
  const PAGE_HEIGHT = 200;
  const SHOWN_HEIGHT = 240;  // the page filled a 4:3 screen: its pixels are 1.2 times as tall

  const stage = document.getElementById('stage');
  const canvas = document.getElementById('screen');
  const cover = document.getElementById('cover');
  const message = document.getElementById('message');
  const start = document.getElementById('start');
  const play = document.getElementById('play');
  const hint = document.getElementById('hint');
  const controls = document.getElementById('controls');
  const context = canvas.getContext('2d', {alpha: true});

  // The page as the program drew it, at 320 x 200; the canvas shows it enlarged.
  const page = document.createElement('canvas');
  page.width = PAGE_WIDTH;
  page.height = PAGE_HEIGHT;
  const pageContext = page.getContext('2d');
  const imageData = pageContext.createImageData(PAGE_WIDTH, PAGE_HEIGHT);
  let showing = false;  // the canvas shows a page (not cleared)

  // What the tests and the benchmarks read: the state, and when each page was shown.
  const status = {
    state: 'loading',  // loading, ready, running, ended, failed
    games: 0,
    keyWaits: 0,  // waits for a key begun (one a game, the title's): a key before it is not seen
    presents: 0,
    frameTimes: [],  // performance.now() of the last presents, at most FRAME_TIMES
    failure: '',
    readyAt: 0,         // performance.now() when "Click to play" first showed
    startedAt: 0,       // when the first game started
    firstPresentAt: 0,  // and when it showed its first page
    recordFrames: false,
    lastEnd: null,  // how the last program ended: {status, ending, frame, presents of that game}
  };
  const FRAME_TIMES = 20000;
  let presentsBefore = 0;  // the presents when the running game started
  window.skyvolta = status;

  // --- Layout ----------------------------------------------------------------------------------

  // The canvas in device pixels: the largest whole multiple of 320 x 240 that fits, so that
  // every page pixel is the same number of device pixels wide; a smaller fit where even one
  // does not. Its backing store is that many pixels, so nothing is scaled after our drawing.
  function layout() {
    const ratio = window.devicePixelRatio || 1;
    const full = document.fullscreenElement === stage;
    const spareWidth = full ? 0 : 32;
    const spareHeight = full ? 0 : controls.offsetHeight + 40;
    const width = Math.max(1, Math.floor((window.innerWidth - spareWidth) * ratio));
    const height = Math.max(1, Math.floor((window.innerHeight - spareHeight) * ratio));
    const scale = Math.floor(Math.min(width / PAGE_WIDTH, height / SHOWN_HEIGHT));
    let w, h;
    if (scale >= 1) {
      w = PAGE_WIDTH * scale;
      h = SHOWN_HEIGHT * scale;
    } else {
      w = Math.max(4, Math.floor(Math.min(width, height * 4 / 3)));
      h = Math.max(3, Math.round(w * 3 / 4));
    }
    if (canvas.width !== w || canvas.height !== h) {
      canvas.width = w;
      canvas.height = h;
    }
    canvas.style.width = (w / ratio) + 'px';
    canvas.style.height = (h / ratio) + 'px';
    draw();
  }

  function draw() {
    context.imageSmoothingEnabled = false;
    context.clearRect(0, 0, canvas.width, canvas.height);
    if (showing) context.drawImage(page, 0, 0, canvas.width, canvas.height);
  }

  let ratioQuery = null;
  function watchRatio() {
    if (ratioQuery) ratioQuery.removeEventListener('change', onRatio);
    ratioQuery = window.matchMedia('(resolution: ' + (window.devicePixelRatio || 1) + 'dppx)');
    ratioQuery.addEventListener('change', onRatio);
  }
  function onRatio() {
    watchRatio();
    layout();
  }
  window.addEventListener('resize', layout);
  document.addEventListener('fullscreenchange', layout);
  watchRatio();
  layout();

  // --- What the program calls -----------------------------------------------------------------

  const fixedClock = new URLSearchParams(window.location.search).get('clock');

  const api = {
    blit(bytes) {
      imageData.data.set(bytes);
      pageContext.putImageData(imageData, 0, 0);
      showing = true;
      draw();
      if (status.presents === 0) status.firstPresentAt = performance.now();
      status.presents += 1;
      if (status.recordFrames) {
        if (status.frameTimes.length >= FRAME_TIMES) status.frameTimes.shift();
        status.frameTimes.push(performance.now());
      }
    },
    clear() {
      showing = false;
      draw();
    },
    showPlay(label) {
      play.textContent = label;
      cover.hidden = true;
      start.hidden = false;
      hint.hidden = true;
      if (status.games === 0) status.readyAt = performance.now();
      status.state = status.games === 0 ? 'ready' : 'ended';
    },
    started() {
      start.hidden = true;
      if (status.games === 0) status.startedAt = performance.now();
      presentsBefore = status.presents;
      status.games += 1;
      status.state = 'running';
    },
    keyWaitBegins() {
      status.keyWaits += 1;
    },
    ended(exitStatus, ending, frame) {
      status.lastEnd = {status: exitStatus, ending, frame, presents: status.presents - presentsBefore};
    },
    focusScreen() {
      canvas.focus({preventScroll: true});
    },
    focusChanged(focused) {
      hint.hidden = focused || status.state !== 'running';
    },
    layout,
    // Milliseconds since local midnight; ?clock=SECONDS fixes it, as the replay tool's --clock.
    timeOfDayMs() {
      if (fixedClock !== null && fixedClock !== '' && isFinite(Number(fixedClock))) {
        return Number(fixedClock) * 1000;
      }
      const d = new Date();
      return ((d.getHours() * 60 + d.getMinutes()) * 60 + d.getSeconds()) * 1000 +
          d.getMilliseconds();
    },
  };

  // --- Loading and failing in words -------------------------------------------------------------

  function fail(words) {
    if (status.state === 'failed') return;
    status.state = 'failed';
    status.failure = words;
    start.hidden = true;
    hint.hidden = true;
    cover.hidden = false;
    message.textContent = words;
    showing = false;
    draw();
  }

  if (typeof WebAssembly !== 'object' || typeof WebAssembly.instantiate !== 'function') {
    fail('Skyvolta cannot run here: this browser has no WebAssembly. ' +
        'Any current Chrome, Edge, Firefox or Safari has it.');
    return;
  }

  if (window.location.protocol === 'file:') {
    fail('Skyvolta must be served, not opened as a file: browsers load no WebAssembly from ' +
        'file addresses. Run make serve-web, or put the folder on a web server.');
    return;
  }

  window.Module = {
    skyvoltaPage: api,
    print() {},
    printErr() {},
    onAbort(what) {
      let words = String(what || '');
      if (/wasm|fetch|failed to load/i.test(words)) {
        fail('Skyvolta could not be loaded: skyvolta.wasm is missing or damaged on the server.');
      } else {
        fail('Skyvolta stopped with an error: ' + words);
      }
    },
  };

  const script = document.createElement('script');
  script.src = 'skyvolta.js';
  script.onerror = function () {
    fail('Skyvolta could not be loaded: skyvolta.js is missing on the server.');
  };
  document.body.appendChild(script);
})();
