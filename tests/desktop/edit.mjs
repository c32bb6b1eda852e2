// `tierdrop-host edit` as a user runs it, on an X display (DISPLAY) with xdotool: the sheet
// opens on a new project, an item is dragged onto another, F1 asks the desktop to open the
// manual (a stand-in opener records it), a mnemonic moves an item up, Enter presses OK; then
// `publish`, and the page in Chromium shows the new menu.
//   node tests/desktop/edit.mjs TIERDROP-HOST TDP-EDIT
// Waits are for windows and states, each with an upper bound; nothing sleeps a fixed time.
import assert from 'node:assert/strict';
import { execFileSync, spawn } from 'node:child_process';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { pathToFileURL } from 'node:url';
import { firstMenuId, launchBrowser, menuState, settled } from '../e2e/harness.mjs';

const [host, tdpEdit] = process.argv.slice(2);
const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'tierdrop-desktop-'));
const project = path.join(dir, 'site.tdp');
const run = (cmd, args, opts = {}) => execFileSync(cmd, args, { encoding: 'utf8', ...opts });
const xdo = (...args) => run('xdotool', args.map(String)).trim();

async function until(what, check, ms = 30000) {
  const end = Date.now() + ms;
  for (;;) {
    const value = await check();
    if (value) return value;
    if (Date.now() > end) throw new Error(`gave up waiting for ${what}`);
    await new Promise((r) => setTimeout(r, 50));
  }
}

// The screen's pixels, from xwd's dump of the root window.
function screen() {
  const b = run('xwd', ['-root', '-silent'], { encoding: 'buffer', maxBuffer: 64 << 20 });
  const u32 = (i) => b.readUInt32BE(i * 4);
  const headerSize = u32(0), width = u32(4), height = u32(5), bytesPerLine = u32(12), colours = u32(19);
  const bytesPerPixel = u32(11) / 8;
  return { data: b.subarray(headerSize + colours * 12), width, height, bytesPerLine, bytesPerPixel };
}

const same = (a, b) => a.data.equals(b.data);
// The screen once it has stopped changing (two pictures in a row alike).
async function stable() {
  let last = screen();
  return until('the screen to settle', async () => {
    await new Promise((r) => setTimeout(r, 50));
    const now = screen();
    const done = same(last, now);
    last = now;
    return done && now;
  });
}

// The rows where two pictures differ along one column of the screen.
function changedRows(a, b, x) {
  let top = Infinity, bottom = -1;
  for (let y = 0; y < a.height; ++y) {
    const i = y * a.bytesPerLine + x * a.bytesPerPixel;
    if (a.data.compare(b.data, i, i + a.bytesPerPixel, i, i + a.bytesPerPixel) !== 0) {
      top = Math.min(top, y);
      bottom = Math.max(bottom, y);
    }
  }
  return bottom < 0 ? null : { top, bottom };
}

// ---- a project whose first page holds a three-item menu ----
run(host, ['new', project, '--pages', 'index,about,contact']);
const menu = path.join(dir, 'menu.txt');
fs.writeFileSync(menu, 'Home\t./index.html\nAbout\t./about.html\nContact\t./contact.html\n');
run(tdpEdit, [project, '--menu', menu]);

// ---- the stand-in opener: the desktop's xdg-open, recording what it is asked to open ----
const bin = path.join(dir, 'bin');
const opened = path.join(dir, 'opened');
fs.mkdirSync(bin);
fs.writeFileSync(path.join(bin, 'xdg-open'), `#!/bin/sh\nprintf '%s\\n' "$*" >> '${opened}'\n`, { mode: 0o755 });
const env = { ...process.env, PATH: `${bin}:${process.env.PATH}`, QT_QPA_PLATFORM: 'xcb' };
for (const name of ['XDG_CURRENT_DESKTOP', 'DESKTOP_SESSION', 'KDE_FULL_SESSION', 'GNOME_DESKTOP_SESSION_ID'])
  delete env[name];

const edit = spawn(host, ['edit', project], { env, stdio: ['ignore', 'pipe', 'pipe'] });
let out = '', err = '';
edit.stdout.on('data', (d) => { out += d; });
edit.stderr.on('data', (d) => { err += d; });
const exited = new Promise((resolve) => edit.on('exit', (code) => resolve({ code })));

try {
  const wid = run('timeout', ['30', 'xdotool', 'search', '--sync', '--onlyvisible', '--name', '^Tierdrop$'])
    .trim().split('\n')[0];
  const g = Object.fromEntries(xdo('getwindowgeometry', '--shell', wid).split('\n').map((l) => l.split('=')));
  const [X, Y, W, H] = ['X', 'Y', 'WIDTH', 'HEIGHT'].map((k) => Number(g[k]));
  xdo('windowfocus', '--sync', wid);

  // Into the tree (it fills most of the page, and this menu leaves its lower part empty), then
  // the keys that select its first two rows: down this column, those two rows change.
  const x = Math.round(X + W * 0.3);
  xdo('mousemove', '--sync', x, Math.round(Y + H * 0.55));
  xdo('click', 1);
  xdo('key', 'Home');
  const before = await stable();
  xdo('key', 'Down'); // Menu -> Home
  await until('the selection to move', () => !same(before, screen()));
  const rows = changedRows(before, await stable(), x);
  assert.ok(rows, 'the selection shows in the tree');
  const rowHeight = Math.round((rows.bottom - rows.top + 1) / 2);
  const rowY = (n) => rows.top + rowHeight * n + Math.round(rowHeight / 2);
  // Rows: Menu 0, Home 1, About 2, Contact 3. Contact is dragged onto About.
  xdo('mousemove', '--sync', x, rowY(3));
  xdo('mousedown', 1);
  for (let step = 1; step <= 4; ++step) xdo('mousemove', '--sync', x + 3 * step, rowY(3) - 2 * step);
  xdo('mousemove', '--sync', x, rowY(2));
  xdo('mouseup', 1);

  xdo('key', 'F1');
  const help = await until('the manual to be opened', () => fs.existsSync(opened) && fs.readFileSync(opened, 'utf8'));
  assert.equal(help.trim(), pathToFileURL(path.join(path.dirname(host), 'Tierdrop.pdf')).href);

  // About, with Contact now below it, goes up by its button's mnemonic; then Enter is OK.
  xdo('mousemove', '--sync', x, rowY(2));
  xdo('click', 1);
  const beforeUp = await stable();
  xdo('key', 'alt+u'); // the button clicks a moment later, as Qt clicks from the keyboard
  await until('About to move up', () => changedRows(beforeUp, screen(), x));
  await stable();
  xdo('key', 'Return');
  const { code } = await until('edit to end', () => Promise.race([exited, new Promise((r) => setTimeout(() => r(null), 200))]));
  assert.equal(code, 0, err);
  assert.match(out, /the object changed; saved/);
} finally {
  edit.kill();
}

// ---- published, in Chromium ----
const site = path.join(dir, 'public');
run(host, ['publish', project, site, '--folder', 'js|scripts']);
const browser = await launchBrowser();
try {
  const page = await browser.newPage();
  await page.goto(pathToFileURL(path.join(site, 'index.html')).href);
  const id = await firstMenuId(page);
  await page.click('.dl-trigger');
  await settled(page, id);
  assert.deepEqual((await menuState(page, id)).entries, ['About', 'Home']);
  await page.click(`#${id} > ul > li > a:text-is("About")`);
  await settled(page, id);
  const st = await menuState(page, id);
  assert.equal(st.openItem, 'About');
  // The level opens with "back" (and, as published pages do, About's own link); Contact is in it.
  assert.equal(st.entries[0], 'back');
  assert.equal(st.entries.at(-1), 'Contact');
} finally {
  await browser.close();
}
fs.rmSync(dir, { recursive: true, force: true });
console.log('edited in the sheet, published, and seen in Chromium');
