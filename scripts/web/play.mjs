// Plays the browser build in the machine's Chromium, headless, through its
// DevTools protocol (scripts/web/test.sh starts it):
//   node play.mjs URL REFERENCE_DIR OUT_DIR
// REFERENCE_DIR holds the desktop build's headless pictures of the same
// moments (title.png, message1.png, message2.png). Each check prints "ok" or
// "FAIL" with what it saw; the figures go to OUT_DIR/figures.txt. Exit 1 when
// a check failed.
import puppeteer from 'puppeteer-core';
import { execFileSync } from 'node:child_process';
import { readFileSync, writeFileSync } from 'node:fs';
import path from 'node:path';

const [url, refDir, outDir] = process.argv.slice(2);
const failures = [];
const figures = [];
const check = (ok, what, detail = '') => {
  console.log(`${ok ? 'ok  ' : 'FAIL'} ${what}${detail ? ': ' + detail : ''}`);
  if (!ok) failures.push(what);
  return ok;
};
const figure = (line) => {
  console.log(`     ${line}`);
  figures.push(line);
};
const sleep = (ms) => new Promise((r) => setTimeout(r, ms));

// Pixels that differ between two pictures, over the whole picture or one
// area (WxH+X+Y), by ImageMagick's exact count.
function differing(a, b, area) {
  const crop = (f) => (area ? [f, '-crop', area, '+repage'] : [f]);
  try {
    execFileSync('convert', [...crop(a), path.join(outDir, 'a.png')]);
    execFileSync('convert', [...crop(b), path.join(outDir, 'b.png')]);
    execFileSync('compare', ['-metric', 'AE', path.join(outDir, 'a.png'), path.join(outDir, 'b.png'), 'null:'],
                 { stdio: ['ignore', 'ignore', 'pipe'] });
    return 0;
  } catch (e) {
    const n = parseInt(String(e.stderr || ''), 10);
    return Number.isNaN(n) ? Infinity : n;
  }
}

// Where the text of the first message stands, below the snow's heaviest part.
const TEXT_LINE = '600x36+25+458';
// Tolerances: the snow falls over the whole scene, more of it the longer the
// scene has run, each flake where the moment puts it, and the click-wait mark
// turns; so pictures of a message taken in two runs agree everywhere but on
// the flakes and the mark. The title is still: there every pixel must agree.
// (A message's text line against another message's differs in thousands.)
const MESSAGE_TOLERANCE = 12000; // of 480000 pixels (2.5%)
const TEXT_TOLERANCE = 250;      // of 21600 pixels in the text line

const browser = await puppeteer.launch({
  executablePath: '/usr/bin/chromium',
  headless: true,
  args: ['--no-sandbox', '--autoplay-policy=no-user-gesture-required', '--enable-unsafe-swiftshader',
         '--window-size=800,600', '--mute-audio'],
});
let exitCode = 0;
try {
  const page = await browser.newPage();
  await page.setViewport({ width: 800, height: 600, deviceScaleFactor: 1 });
  const logs = [];
  page.on('console', (m) => logs.push(m.text()));
  page.on('pageerror', (e) => logs.push('page error: ' + e.message));
  page.on('dialog', (d) => {
    logs.push('dialog: ' + d.message());
    d.accept();
  });
  // Before the page's own scripts: the samples SDL hands to Web Audio, and
  // the browser's frames.
  await page.evaluateOnNewDocument(() => {
    window.quillaAudio = { callbacks: 0, nonzero: 0, peak: 0 };
    const create = AudioContext.prototype.createScriptProcessor;
    AudioContext.prototype.createScriptProcessor = function (...args) {
      const node = create.apply(this, args);
      let handler = null;
      Object.defineProperty(node, 'onaudioprocess', {
        get: () => handler,
        set: (fn) => {
          handler = fn;
          node.addEventListener('audioprocess', (e) => {
            fn(e);
            const a = window.quillaAudio;
            a.callbacks++;
            for (let c = 0; c < e.outputBuffer.numberOfChannels; c++)
              for (const s of e.outputBuffer.getChannelData(c))
                if (s !== 0) {
                  a.nonzero++;
                  a.peak = Math.max(a.peak, Math.abs(s));
                }
          });
        },
      });
      return node;
    };
    window.quillaFrames = [];
    const frame = (t) => {
      window.quillaFrames.push(t);
      requestAnimationFrame(frame);
    };
    requestAnimationFrame(frame);
  });

  const canvas = async () => page.$('#canvas');
  let shotCount = 0;
  const shot = async (name) => {
    const file = path.join(outDir, name || `shot${shotCount++ % 4}.png`);
    await (await canvas()).screenshot({ path: file });
    return file;
  };
  // Waits until the canvas shows `ref` within `tolerance` pixels (in `area`
  // when given); returns [matched, pixels differing, file].
  const waitFor = async (ref, tolerance, timeoutMs, area) => {
    const end = Date.now() + timeoutMs;
    let best = Infinity, file = null;
    while (Date.now() < end) {
      file = await shot();
      const d = differing(file, ref, area);
      best = Math.min(best, d);
      if (d <= tolerance) return [true, d, file];
      await sleep(100);
    }
    return [false, best, file];
  };
  const clickAt = async (x, y, count = 1) => {
    const box = await (await canvas()).boundingBox();
    await page.mouse.click(box.x + x, box.y + y, { count });
  };

  // --- the title -----------------------------------------------------------
  const loadStart = Date.now();
  await page.goto(url, { waitUntil: 'load' });
  let [ok, diff, file] = await waitFor(path.join(refDir, 'title.png'), 0, 60000);
  const toTitle = Date.now() - loadStart;
  check(ok, 'the title appears as the desktop build draws it', `${diff} pixels differ`);
  if (ok) execFileSync('cp', [file, path.join(outDir, 'title.png')]);
  figure(`page load to the finished title: ${toTitle} ms (the title fades in for about 0.6 s)`);

  await sleep(1500);
  const audio = await page.evaluate(() => window.quillaAudio);
  check(audio.callbacks > 0 && audio.nonzero > 44100 && audio.peak > 0.01,
        "the title music's samples reach Web Audio",
        `${audio.callbacks} callbacks, ${audio.nonzero} samples not silent, peak ${audio.peak.toFixed(3)}`);

  // --- New Game to the first message -------------------------------------
  const framesBefore = await page.evaluate(() => window.quillaFrames.length);
  await clickAt(690, 65);
  [ok, diff, file] = await waitFor(path.join(refDir, 'message1.png'), TEXT_TOLERANCE, 60000, TEXT_LINE);
  check(ok, 'New Game reaches the first message', `${diff} pixels of the text line differ`);
  if (ok) {
    await sleep(1000);
    file = await shot('message1.png');
    diff = differing(file, path.join(refDir, 'message1.png'));
    check(diff <= MESSAGE_TOLERANCE, 'the first message looks as on the desktop',
          `${diff} of 480000 pixels differ (tolerance ${MESSAGE_TOLERANCE}: snow and the wait mark)`);
    const other = differing(file, path.join(refDir, 'message2.png'), TEXT_LINE);
    check(other > 10 * TEXT_TOLERANCE, "the text line tells the messages apart", `${other} pixels differ from the next message's`);
  }
  const frames = await page.evaluate((from) => window.quillaFrames.slice(from), framesBefore);
  const steps = frames.slice(1).map((t, i) => t - frames[i]).sort((a, b) => a - b);
  if (steps.length) {
    const mean = steps.reduce((a, b) => a + b, 0) / steps.length;
    figure(`browser frames from New Game to the first message (movie, transition, fade): ` +
           `${steps.length} frames, mean ${mean.toFixed(1)} ms, 95th percentile ` +
           `${steps[Math.floor(steps.length * 0.95)].toFixed(1)} ms, longest ${steps[steps.length - 1].toFixed(1)} ms`);
  }

  // --- CPU at a still click wait --------------------------------------------
  const cdp = await page.createCDPSession();
  await cdp.send('Performance.enable');
  const metric = async () => {
    const { metrics } = await cdp.send('Performance.getMetrics');
    return Object.fromEntries(metrics.map((m) => [m.name, m.value]));
  };
  const browserCpu = () => {
    // Every process of this browser: its own, its zygotes', renderers' and
    // GPU process's ticks.
    const table = execFileSync('ps', ['-e', '-o', 'pid=,ppid=']).toString().trim().split('\n')
      .map((l) => l.trim().split(/\s+/).map(Number));
    const all = [browser.process().pid];
    for (let i = 0; i < all.length; i++)
      for (const [p, pp] of table) if (pp === all[i]) all.push(p);
    let ticks = 0;
    for (const p of all) {
      try {
        const f = readFileSync(`/proc/${p}/stat`, 'utf8').split(') ')[1].split(' ');
        ticks += Number(f[11]) + Number(f[12]);
      } catch {}
    }
    return ticks;
  };
  const m0 = await metric(), c0 = browserCpu(), t0 = Date.now();
  await sleep(5000);
  const m1 = await metric(), c1 = browserCpu(), t1 = Date.now();
  const wall = (t1 - t0) / 1000;
  figure(`still click wait, 5 s: the page's main thread busy ${(100 * (m1.TaskDuration - m0.TaskDuration) / wall).toFixed(1)}%, ` +
         `script ${(100 * (m1.ScriptDuration - m0.ScriptDuration) / wall).toFixed(1)}%; ` +
         `all of Chromium's processes ${(100 * (c1 - c0) / 100 / wall).toFixed(1)}% of one core`);

  // --- a click advances -------------------------------------------------------
  await page.keyboard.down('Alt');
  await page.keyboard.press('KeyQ');
  await page.keyboard.up('Alt');
  const synced = await page.waitForFunction(() => window.Module.saveSyncs > 0, { timeout: 10000 }).then(() => true, () => false);
  check(synced, 'the quick save is written back to IndexedDB');
  await sleep(1500); // the save notice rises and sinks
  await clickAt(300, 478);
  [ok, diff] = await waitFor(path.join(refDir, 'message2.png'), TEXT_TOLERANCE, 20000, TEXT_LINE);
  check(ok, 'a click brings the next message', `${diff} pixels of the text line differ`);

  // --- the quick save survives a reload --------------------------------------
  await page.reload({ waitUntil: 'load' });
  [ok] = await waitFor(path.join(refDir, 'title.png'), 0, 60000);
  check(ok, 'the title comes back after the reload');
  const saves = await page.evaluate(() => window.Module.FS.readdir('/game/save'));
  check(saves.includes('quil0001.sav'), 'the quick save is in the saves after the reload', saves.join(' '));
  // The title fades out to black, stays black until its music has faded
  // (about two seconds), and the load screen fades in: it is there once the
  // picture is far from both the title and black and holds still. (A click
  // that came while the page was still busy starting, and left the title as
  // it was, is given again.)
  const black = path.join(outDir, 'black.png');
  execFileSync('convert', ['-size', '800x600', 'xc:black', black]);
  let previous = null, still = false, away = false;
  for (let attempt = 0; attempt < 3 && !still; attempt++) {
    if (!away) await clickAt(690, 109);
    for (const end = Date.now() + 10000; Date.now() < end && !still;) {
      const now = await shot();
      away = away || differing(now, path.join(refDir, 'title.png')) > 0;
      const loadScreen = differing(now, path.join(refDir, 'title.png')) > 100000 && differing(now, black) > 100000;
      still = previous && loadScreen && differing(now, previous) === 0;
      previous = path.join(outDir, 'previous.png');
      execFileSync('cp', [now, previous]);
      await sleep(200);
    }
  }
  check(still, 'the title opens the load screen');
  await clickAt(200, 180, 2);
  [ok, diff] = await waitFor(path.join(refDir, 'message1.png'), TEXT_TOLERANCE, 20000, TEXT_LINE);
  check(ok, 'loading the quick save brings back its message', `${diff} pixels of the text line differ`);

  // --- a window command the page cannot carry out ----------------------------
  // Backspace hides the game to the tray and silences it; a page cannot be
  // hidden, so the game must come straight back with its sound.
  const soundFor = async (ms) => {
    await page.evaluate(() => { window.quillaAudio.nonzero = 0; });
    await sleep(ms);
    return page.evaluate(() => window.quillaAudio.nonzero);
  };
  const before = await soundFor(1500);
  await page.keyboard.press('Backspace');
  await sleep(500);
  const after = await soundFor(1500);
  check(before > 0 && after > before / 4, 'the game hidden to the tray comes straight back with its sound',
        `${before} samples not silent in 1.5 s before, ${after} after`);

  if (logs.length) writeFileSync(path.join(outDir, 'console.txt'), logs.join('\n') + '\n');
} catch (e) {
  check(false, 'the browser run', String(e && e.stack || e));
} finally {
  await browser.close();
}
writeFileSync(path.join(outDir, 'figures.txt'), figures.join('\n') + '\n');
if (failures.length) exitCode = 1;
process.exit(exitCode);
