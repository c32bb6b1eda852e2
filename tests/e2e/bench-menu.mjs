// The menu script on a big menu beside a small one, in Chromium: prints the figures and
// checks each against its budget as a ratio to the small menu's, so that a slow machine
// does not fail it and a script that grows with the menu does.
//
//   node tests/e2e/bench-menu.mjs PATH-TO-TIERDROP-HOST [ITEMS]
//
// start   the plug-in made on a fresh copy of the page's menu markup (mean of runs: many
//         for the small menu, whose start is near the browser's timer resolution)
// open    the script's time of one click on the trigger (median)
// level   from the click on an entry with a sub-level until the frame after the new level
//         has focus, less the animation's own time (median, both directions)
import { execFileSync } from 'node:child_process';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { launchBrowser } from './harness.mjs';
import { startServer } from './server.mjs';

const [hostArg, itemsArg] = process.argv.slice(2);
if (!hostArg) {
  console.error('usage: bench-menu.mjs PATH-TO-TIERDROP-HOST [ITEMS]');
  process.exit(2);
}
const host = path.resolve(hostArg);
const edit = process.env.TDP_EDIT || path.join(path.dirname(host), 'tdp-edit');
const bigItems = Number(itemsArg || 10000);
const smallItems = 30;
const frameMs = 1000 / 60;
// The 10,000-item menu against the 30-item one (start under 50 ms, an open under 16 ms of
// script, a level change within the animation and a frame): the start may grow with the
// links, no faster; an open touches the level shown, so it stays within a few times the
// small menu's; a level change within a frame of the small menu's.
const openBudget = 4;

const work = fs.mkdtempSync(path.join(os.tmpdir(), 'tierdrop-bench-menu-'));
process.on('exit', () => fs.rmSync(work, { recursive: true, force: true }));

// Entries of ten sub-entries of nine leaves each, as a big site's menu.
function menuLines(n) {
  const lines = [];
  for (let t = 0; lines.length < n; t++) {
    lines.push(`Section ${t}\t./section${t}.html`);
    for (let c = 0; c < 10 && lines.length < n; c++) {
      lines.push(`\tGroup ${t}.${c}`);
      for (let l = 0; l < 9 && lines.length < n; l++) lines.push(`\t\tPage ${t}.${c}.${l}\t./p${l}.html`);
    }
  }
  return lines;
}

function site(n) {
  const project = path.join(work, `m${n}.tdp`);
  const menu = path.join(work, `m${n}.menu`);
  execFileSync(host, ['new', project]);
  fs.writeFileSync(menu, `${menuLines(n).join('\n')}\n`);
  execFileSync(edit, [project, '--menu', menu]);
  execFileSync(host, ['publish', project, path.join(work, `site${n}`)]);
  return `site${n}/index.html`;
}

const median = (xs) => [...xs].sort((a, b) => a - b)[Math.floor(xs.length / 2)];

async function measure(browser, url) {
  const context = await browser.newContext({ viewport: { width: 1024, height: 768 } });
  const page = await context.newPage();
  const errors = [];
  page.on('pageerror', (e) => errors.push(e.message));
  await page.goto(url);
  await page.waitForFunction(() => window.jQuery && document.readyState === 'complete');
  const figures = await page.evaluate(async () => {
    const frame = () => new Promise((resolve) => requestAnimationFrame(() => setTimeout(resolve, 0)));
    const settle = async () => { for (let i = 0; i < 3; i++) await frame(); };
    // start: the menu's markup as published, made into a menu again each time.
    const source = await (await fetch(location.href)).text();
    const markup = new DOMParser().parseFromString(source, 'text/html').querySelector('.dl-menuwrapper');
    const starts = [];
    const runs = document.querySelectorAll('.dl-menu a').length < 1000 ? 100 : 7;
    for (let i = 0; i < runs; i++) {
      const copy = document.importNode(markup, true);
      copy.id = `bench${i}`;
      copy.style.display = 'none';
      document.body.appendChild(copy);
      const t0 = performance.now();
      $(copy).dlmenu({ animationClasses: { classin: 'dl-animate-in', classout: 'dl-animate-out' } });
      starts.push(performance.now() - t0);
      $(copy).remove();
    }
    const $wrapper = $('.dl-menuwrapper').first();
    const menu = $wrapper.data('dlmenu');
    const $trigger = $wrapper.children('.dl-trigger');
    const opens = [];
    for (let i = 0; i < 7; i++) {
      const t0 = performance.now();
      $trigger.trigger('click');
      opens.push(performance.now() - t0);
      await settle();
      $trigger.trigger('click'); // closed again
      await settle();
    }
    // level: forward into the first entry with a sub-level and back, with focus each time.
    $trigger.trigger('click');
    await settle();
    const anim = (cls) => {
      const probe = menu.$menu.addClass(cls)[0];
      const cs = getComputedStyle(probe);
      const ms = (v) => Math.max(...v.split(',').map((t) => (/ms$/.test(t.trim()) ? parseFloat(t) : parseFloat(t) * 1000) || 0));
      const d = ms(cs.animationDuration) + ms(cs.animationDelay);
      menu.$menu.removeClass(cls);
      return d;
    };
    const forwardMs = anim('dl-animate-out');
    const backMs = anim('dl-animate-in');
    const focusAfter = (target) => new Promise((resolve) => {
      const on = (e) => {
        if (e.target !== target) return;
        document.removeEventListener('focusin', on);
        requestAnimationFrame(() => setTimeout(() => resolve(performance.now()), 0));
      };
      document.addEventListener('focusin', on);
    });
    const levels = [];
    const $parent = menu.$menu.children('li').has('ul.dl-submenu').first();
    const parentLink = $parent.children('a')[0];
    const backLink = $parent.children('ul').children('li.dl-back').children('a')[0];
    for (let i = 0; i < 5; i++) {
      let done = focusAfter(backLink);
      let t0 = performance.now();
      $(parentLink).trigger('click');
      levels.push((await done) - t0 - forwardMs);
      await settle();
      done = focusAfter(parentLink);
      t0 = performance.now();
      $(backLink).trigger('click');
      levels.push((await done) - t0 - backMs);
      await settle();
    }
    const mean = (xs) => xs.reduce((a, b) => a + b, 0) / xs.length;
    return { start: mean(starts), opens, levels, items: menu.$menu.find('a').length };
  });
  await context.close();
  if (errors.length) throw new Error(`errors on the page: ${errors.join('; ')}`);
  return {
    start: figures.start, open: median(figures.opens), level: median(figures.levels), links: figures.items,
  };
}

const small = site(smallItems);
const big = site(bigItems);
// Served, so that the page can fetch its own markup.
const server = await startServer(work);
const browser = await launchBrowser();
let s, b;
try {
  s = await measure(browser, `${server.url}/${small}`);
  b = await measure(browser, `${server.url}/${big}`);
} finally {
  await browser.close();
  await server.close();
}
const fmt = (x) => x.toFixed(2).padStart(8);
console.log(`menu script, ${smallItems} and ${bigItems} items (${s.links} and ${b.links} links with the added entries)`);
console.log(`             ${String(smallItems).padStart(8)} ${String(bigItems).padStart(8)}    ratio   budget`);
let failed = 0;
for (const [name, what] of [['start', 'ms'], ['open', 'ms'], ['level', 'ms beyond the animation']]) {
  const ratio = b[name] / Math.max(s[name], 0.1);
  let budget;
  let ok;
  if (name === 'level') {
    // Beyond the small menu's own overhead, at most one frame.
    budget = `+${frameMs.toFixed(1)} ms`;
    ok = b.level <= Math.max(s.level, 0) + frameMs;
  } else {
    const most = name === 'start' ? b.links / s.links : openBudget;
    budget = `${most.toFixed(0)}x`;
    ok = ratio <= most;
  }
  if (!ok) failed++;
  console.log(`${name.padEnd(8)} ${fmt(s[name])} ${fmt(b[name])} ${fmt(ratio)} ${budget.padStart(8)}  ${ok ? 'ok' : 'OVER'}  (${what})`);
}
process.exit(failed ? 1 : 0);
