// `tierdrop-host edit` as a user runs it, on an X display (DISPLAY) with xdotool: the sheet
// opens on a new project; an item is added by typing in the link dialog, another is linked to a
// page chosen in the page picker, an item is dragged onto another, a mnemonic moves one up, a
// colour is chosen on the Style page, Help on both pages asks the desktop to open the manual (a
// stand-in opener records it), and Enter presses OK; then `publish`, and the page in Chromium
// shows the new menu with its levels, links and colour.
//   node tests/desktop/edit.mjs TIERDROP-HOST TDP-EDIT
// Waits are for windows and states, each with an upper bound; nothing sleeps a fixed time.
import assert from 'node:assert/strict';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { pathToFileURL } from 'node:url';
import { firstMenuId, launchBrowser, menuState, settled } from '../e2e/harness.mjs';
import { closes, geometry, opens, pointTo, run, same, screen, shown, stable, startEdit, until, xdo } from './x11.mjs';

const [host, tdpEdit] = process.argv.slice(2);
const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'tierdrop-desktop-'));
const project = path.join(dir, 'site.tdp');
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

const edit = startEdit(host, project, env);

try {
  const wid = await opens('Tierdrop');
  const { x: X, y: Y, width: W, height: H } = geometry(wid);
  // The keyboard is given to this first window only; each dialog that ends gives it back.
  xdo('windowfocus', '--sync', wid);

  // Into the tree (it fills most of the page, and this menu leaves its lower part empty), then
  // the keys that select its first two rows: down this column, those two rows change.
  const x = Math.round(X + W * 0.3);
  pointTo(x, Math.round(Y + H * 0.55));
  xdo('click', 1);
  xdo('key', 'Home');
  const before = await stable();
  xdo('key', 'Down'); // Menu -> Home
  await until('the selection to move', () => !same(before, screen()));
  const rows = changedRows(before, await stable(), x);
  assert.ok(rows, 'the selection shows in the tree');
  const rowHeight = Math.round((rows.bottom - rows.top + 1) / 2);
  const rowY = (n) => rows.top + rowHeight * n + Math.round(rowHeight / 2);
  // Rows: Menu 0, Home 1, About 2, Contact 3.
  // With Menu selected, Insert adds an item at the end: its text and web address typed in the
  // link dialog (Alt+X the text, Alt+L the kind of link, which puts the keys on the address).
  xdo('key', 'Home');
  xdo('key', 'Insert');
  await opens('Add Menu Item');
  xdo('key', 'alt+x');
  xdo('type', 'Shop');
  xdo('key', 'alt+l', 'Up'); // "Page in this project" -> "External web address"
  xdo('type', 'https://example.com/shop');
  xdo('key', 'Return');
  await closes('Add Menu Item');
  await stable();

  // Contact is dragged onto About.
  pointTo(x, rowY(3));
  xdo('mousedown', 1);
  for (let step = 1; step <= 4; ++step) pointTo(x + 3 * step, rowY(3) - 2 * step);
  pointTo(x, rowY(2));
  xdo('mouseup', 1);

  xdo('key', 'F1');
  const manual = pathToFileURL(path.join(path.dirname(host), 'Tierdrop.pdf')).href;
  const helps = (n) => fs.existsSync(opened) && fs.readFileSync(opened, 'utf8').trim().split('\n').length >= n;
  await until('the manual to be opened', () => helps(1));

  // About, with Contact now below it, goes up by its button's mnemonic.
  pointTo(x, rowY(2));
  xdo('click', 1);
  const beforeUp = await stable();
  xdo('key', 'alt+u'); // the button clicks a moment later, as Qt clicks from the keyboard
  await until('About to move up', () => changedRows(beforeUp, screen(), x));
  await stable();

  // Rows now: Menu, About (folded, as a moved branch is), Home, Shop. Home is linked to the page
  // "contact" chosen in the page picker: its list holds the project's pages, "index" selected,
  // and the keys start there.
  pointTo(x, rowY(2));
  xdo('click', 1);
  xdo('key', 'F2');
  const link = await opens('Edit Menu Item');
  xdo('key', 'alt+s');
  await opens('Select Page');
  xdo('key', 'Down', 'Down'); // index -> about -> contact
  xdo('key', 'Return');
  await closes('Select Page');
  xdo('key', 'Return');
  await closes('Edit Menu Item');

  // The Style page: Help there too, then the menu's background from the palette, by the keys.
  xdo('key', 'ctrl+Next');
  xdo('key', 'F1');
  await until('the manual to be opened from the Style page', () => helps(2));
  for (let i = 0; i < 8; ++i) xdo('key', 'Tab'); // font, size, style, four paddings, effect
  xdo('key', 'space'); // the Background button opens its palette
  await until('the palette to open', () => shown(edit.pid).length === 2);
  // Its current colour is not one of the palette's: the first Right goes to "More Colors...",
  // the next to the first colour, the third to "Midnight Blue".
  xdo('key', 'Right', 'Right', 'Right', 'Return');
  await until('the palette to close', () => shown(edit.pid).length === 1);
  assert.deepEqual(fs.readFileSync(opened, 'utf8').trim().split('\n'), [manual, manual]);

  // From the colour button back to the effect list, where Enter presses OK.
  xdo('key', 'shift+Tab', 'Return');
  assert.equal(await edit.ended(), 0, edit.err);
  assert.match(edit.out, /the object changed; saved/);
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
  const link = (text) => page.getAttribute(`#${id} > ul > li > a:text-is("${text}")`, 'href');
  assert.equal(await link('Home'), './contact.html');
  assert.equal(await link('Shop'), 'https://example.com/shop');
  assert.equal(
    await page.evaluate((wid) => getComputedStyle(document.querySelector(`#${wid} > ul.dl-menu`)).backgroundColor, id),
    'rgb(25, 25, 112)');
  await page.click('.dl-trigger');
  await settled(page, id);
  assert.deepEqual((await menuState(page, id)).entries, ['About', 'Home', 'Shop']);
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
