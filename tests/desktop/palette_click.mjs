// The colour palette under a real pointer, on an X display (DISPLAY) with xdotool: the pointer
// comes onto a cell with no button down, which marks the cell; one click there, without motion
// while the button is down, picks its colour, and the saved menu has it.
//   node tests/desktop/palette_click.mjs TIERDROP-HOST
// Waits are for windows and states, each with an upper bound; nothing sleeps a fixed time.
import assert from 'node:assert/strict';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { focused, geometry, opens, picture, rgb, run, shown, startEdit, until, xdo } from './x11.mjs';

const [host] = process.argv.slice(2);
const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'tierdrop-palette-'));
const project = path.join(dir, 'site.tdp');

// One pixel of a window's own picture, as [red, green, blue].
const pixel = (wid, x, y) => rgb(picture(wid), x, y);

// The grid: 18-pixel cells, 14 to a row, inside a margin of the edge width (2 pixels here).
const cell = (index) => ({ left: 2 + (index % 14) * 18, top: 2 + Math.floor(index / 14) * 18 });
const RED = 61;
const FRAME = [242, 149, 54]; // the frame of the marked cells

run(host, ['new', project]);
const edit = startEdit(host, project);

try {
  const wid = await opens('Tierdrop');
  xdo('windowfocus', '--sync', wid);
  // The Style page; from its first control to the menu's Background button, whose palette
  // opens with the space bar.
  xdo('key', 'ctrl+Next');
  for (let i = 0; i < 8; ++i) xdo('key', 'Tab'); // font, size, style, four paddings, effect
  xdo('key', 'space');
  const popup = await until('the palette to open', () => shown(edit.pid).find((w) => w !== wid));
  const at = geometry(popup);
  const red = cell(RED);
  assert.notDeepEqual(pixel(popup, red.left, red.top), FRAME, 'Red is not marked before the pointer comes');

  // Onto Red with no button down: it is marked.
  xdo('mousemove', '--sync', at.x + red.left + 9, at.y + red.top + 9);
  await until('Red to be marked under the pointer', () => {
    const p = pixel(popup, red.left, red.top);
    return p.every((v, i) => v === FRAME[i]);
  });
  // One click where the pointer is: the palette closes with Red.
  xdo('click', 1);
  await until('the palette to close', () => !shown(edit.pid).includes(popup));
  await until('the keyboard to come back to the sheet', () => focused() === wid);
  // From the colour button back to the effect list, where Enter presses OK.
  xdo('key', 'shift+Tab', 'Return');
  assert.equal(await edit.ended(), 0, edit.err);
  assert.match(edit.out, /the object changed; saved/);
} finally {
  edit.kill();
}

assert.match(run(host, ['get', project, 'css']), /background-color: #FF0000;/);
fs.rmSync(dir, { recursive: true, force: true });
console.log('a palette cell marked under the pointer and picked with one click');
