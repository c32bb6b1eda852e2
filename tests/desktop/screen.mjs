// Every window `tierdrop-host edit` can show is on the screen as it is drawn: for each, the
// picture of the root window (what a person sees) holds, in that window's rectangle, the
// window's own picture. Driven with the keys and the mouse as a user does, on the display
// DISPLAY with or without a window manager; the keyboard is given to the first window only, and
// comes back by itself to the window below whenever a dialog or a popup ends.
//   node tests/desktop/screen.mjs TIERDROP-HOST
import assert from 'node:assert/strict';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { appears, compare, focused, geometry, named, opens, picture, pointTo, run, screen, shown, startEdit, until,
  xdo } from './x11.mjs';

const [host] = process.argv.slice(2);
const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'tierdrop-screen-'));
const project = path.join(dir, 'site.tdp');
run(host, ['new', project, '--pages', 'index,about']);

const edit = startEdit(host, project);

// The window is on the screen as its own picture has it: a small share of its pixels may differ
// (a caret that blinks, the pointer); a window drawn nowhere but in its own picture fails.
async function onScreen(what, wid) {
  let last;
  try {
    return await until(`${what} to show on the screen`, () => {
      const shot = screen();
      last = compare(shot, picture(wid));
      return last.varied && last.differ <= 0.03 && last;
    }, 10000);
  } catch (e) {
    throw new Error(`${e.message}: ${JSON.stringify(last)}`);
  }
}

// The keyboard is back with the window (or one of its children), without anyone's help.
const keyboardWith = (what, wid) => until(`the keyboard to come back to ${what}`, () => focused() === wid, 10000);

const pid = edit.pid;
// What the user does opens a window of the process: it is on the screen as drawn.
async function shows(what, act) {
  const before = shown(pid);
  act();
  const wid = await appears(pid, before, what);
  await onScreen(what, wid);
  return wid;
}
const keys = (...names) => () => xdo('key', ...names);
async function ends(what, wid, act) {
  act();
  await until(`${what} to close`, () => !shown(pid).includes(wid));
}

try {
  const sheet = await opens('Tierdrop');
  xdo('windowfocus', '--sync', sheet); // the only help: a desktop gives a new window the keyboard
  await onScreen('the sheet', sheet);
  const S = geometry(sheet);

  // The link dialog, from the tree's Insert, and its Target list.
  pointTo(S.x + Math.round(S.width * 0.3), S.y + Math.round(S.height * 0.3));
  xdo('click', 1);
  const link = await shows('the link dialog', keys('Home', 'Insert'));
  assert.deepEqual(named('Add Menu Item'), [link]);
  const targets = await shows('the Target list', keys('alt+t', 'alt+Down'));
  await ends('the Target list', targets, keys('Escape'));

  // The page picker, ended with Escape: the keys are the link dialog's again.
  const picker = await shows('the page picker', keys('alt+s'));
  assert.deepEqual(named('Select Page'), [picker]);
  await ends('the page picker', picker, keys('Escape'));
  await keyboardWith('the link dialog', link);

  // A file link: Browse opens the file dialog; Escape there gives the keys back.
  // "Page in this project" -> "Email address" -> "File"; each choice puts the keys on its field.
  xdo('key', 'alt+l', 'Down', 'alt+l', 'Down');
  const files = await shows('the file dialog', keys('alt+b'));
  await ends('the file dialog', files, keys('Escape'));
  await keyboardWith('the link dialog', link);

  // The link dialog ends; the tree has the keys again: F2 on its next item edits that one.
  await ends('the link dialog', link, keys('Escape'));
  await keyboardWith('the sheet', sheet);
  xdo('key', 'Down', 'F2');
  await ends('the link dialog', await opens('Edit Menu Item'), keys('Escape'));
  await keyboardWith('the sheet', sheet);

  // The tree's drag image, under the pointer while an item is dragged; released where it began.
  const from = { x: S.x + Math.round(S.width * 0.2), y: S.y + Math.round(S.height * 0.3) };
  pointTo(from.x, from.y);
  const drag = await shows('the drag image', () => {
    xdo('mousedown', 1);
    for (let step = 1; step <= 6; ++step) pointTo(from.x + 4 * step, from.y + 3 * step);
  });
  await ends('the drag image', drag, () => {
    pointTo(from.x, from.y);
    xdo('mouseup', 1);
  });

  // The Style page: its Style list.
  xdo('key', 'ctrl+Next'); // the keys start on the font list
  const styles = await shows('the Style list', keys('Tab', 'Tab', 'alt+Down')); // size, style
  await ends('the Style list', styles, keys('Escape'));

  // The Background palette (the pointer away from it), and from its "More Colors..." the colour
  // dialog; Escape ends both, and the sheet has the keys.
  for (let i = 0; i < 6; ++i) xdo('key', 'Tab'); // four paddings, effect, background
  pointTo(S.x + S.width + 40, S.y);
  await shows('the palette', keys('space'));
  // Its current colour is not one of the palette's: the first Right goes to "More Colors...".
  await shows('the colour dialog', keys('Right', 'Return'));
  xdo('key', 'Escape');
  await until('the palette and the colour dialog to close', () => shown(pid).length === 1);
  await keyboardWith('the sheet', sheet);

  // The palette again, with the tooltip of the cell under the pointer; Escape closes it.
  const palette = await shows('the palette', keys('space'));
  const P = geometry(palette);
  const tip = await shows('the palette\'s tooltip', () => {
    pointTo(P.x + 10, P.y + 10);
    pointTo(P.x + 12, P.y + 12);
  });
  await onScreen('the palette under its tooltip', palette);
  await ends('the palette', palette, keys('Escape'));
  await until('the tooltip to go', () => !shown(pid).includes(tip));
  await keyboardWith('the sheet', sheet);

  // A padding that is no number: OK says so in a message box, and the keys come back to the sheet.
  xdo('key', 'shift+Tab', 'shift+Tab', 'shift+Tab'); // effect, bottom, top padding
  xdo('key', 'ctrl+a');
  xdo('type', 'x');
  const box = await shows('the message box', keys('Return'));
  await ends('the message box', box, keys('Return'));
  await keyboardWith('the sheet', sheet);

  // Escape cancels the sheet (it reaches it only if the keys came back): nothing was saved.
  xdo('key', 'Escape');
  assert.equal(await edit.ended(), 0, edit.err);
  assert.doesNotMatch(edit.out, /saved/);
  assert.equal(named('Tierdrop').length, 0);
} finally {
  edit.kill();
}
fs.rmSync(dir, { recursive: true, force: true });
console.log('every window on the screen as drawn, and the keyboard back with its owner each time');
