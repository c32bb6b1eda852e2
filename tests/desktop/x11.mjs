// What the desktop tests need of the X display (DISPLAY): xdotool for the keys, clicks and
// windows, xwd for the pictures. Waits are for states, each with an upper bound.
import { execFileSync, spawn } from 'node:child_process';

export const run = (cmd, args, opts = {}) => execFileSync(cmd, args, { encoding: 'utf8', ...opts });
export const xdo = (...args) => run('xdotool', args.map(String)).trim();

// The pointer to a place, once it is there (xdotool's --sync waits long for a move to where it is).
export function pointTo(x, y) {
  const at = Object.fromEntries(xdo('getmouselocation', '--shell').split('\n').map((l) => l.split('=')));
  if (Number(at.X) !== x || Number(at.Y) !== y) xdo('mousemove', '--sync', x, y);
}

export async function until(what, check, ms = 30000) {
  const end = Date.now() + ms;
  for (;;) {
    const value = await check();
    if (value) return value;
    if (Date.now() > end) throw new Error(`gave up waiting for ${what}`);
    await new Promise((r) => setTimeout(r, 50));
  }
}

const search = (...args) => {
  try {
    return xdo('search', '--onlyvisible', ...args).split('\n').filter(Boolean);
  } catch {
    return []; // xdotool finds none
  }
};
// The windows of a process that show; those of a caption.
export const shown = (pid) => search('--pid', pid);
export const named = (name) => search('--name', `^${name}$`);

export async function opens(name) {
  return until(`"${name}" to open`, () => named(name)[0]);
}
export async function closes(name) {
  await until(`"${name}" to close`, () => named(name).length === 0);
}
// A window of the process that was not there before, once it shows.
export async function appears(pid, before, what) {
  return until(what, () => shown(pid).find((w) => !before.includes(w)));
}

// The window that has the keyboard.
export const focused = () => xdo('getwindowfocus', '-f');

// A picture from xwd: of the root window (what the screen shows) or of one window, with where
// that window's inside is on the screen (xdotool's place of a framed window is off by its frame).
export function picture(wid = null) {
  const b = run('xwd', [...(wid ? ['-id', wid] : ['-root']), '-silent'], { encoding: 'buffer', maxBuffer: 64 << 20 });
  const u32 = (i) => b.readUInt32BE(i * 4);
  const headerSize = u32(0), width = u32(4), height = u32(5), bytesPerLine = u32(12), colours = u32(19);
  const bytesPerPixel = u32(11) / 8; // 3 when xwd reads the screen window by window
  const masks = [u32(14), u32(15), u32(16)], msbFirst = u32(7) === 1;
  return { data: b.subarray(headerSize + colours * 12), width, height, bytesPerLine, bytesPerPixel, masks, msbFirst,
    x: b.readInt32BE(22 * 4), y: b.readInt32BE(23 * 4) };
}
export const geometry = (wid) => {
  const { x, y, width, height } = picture(wid);
  return { x, y, width, height };
};
export const screen = () => picture();

export const same = (a, b) => a.data.equals(b.data);
// The screen once it has stopped changing (two pictures in a row alike).
export async function stable() {
  let last = screen();
  return until('the screen to settle', async () => {
    await new Promise((r) => setTimeout(r, 50));
    const now = screen();
    const done = same(last, now);
    last = now;
    return done && now;
  });
}

// A pixel's red, green and blue, as the picture's masks place them.
export const rgb = (p, x, y) => {
  const i = y * p.bytesPerLine + x * p.bytesPerPixel;
  const n = p.bytesPerPixel;
  const v = p.msbFirst ? p.data.readUIntBE(i, n) : p.data.readUIntLE(i, n);
  return p.masks.map((m) => ((v & m) >>> (31 - Math.clz32(m & -m))) & 0xff);
};

// How much of a window's own picture the screen shows in its rectangle: the share of pixels
// that differ (by more than a little in some channel), and whether the window shows anything
// but one colour (a window never drawn would match an empty screen).
export function compare(shot, own) {
  let differ = 0, count = 0, first = null, varied = false;
  for (let y = 0; y < own.height; ++y)
    for (let x = 0; x < own.width; ++x) {
      const sx = own.x + x, sy = own.y + y;
      if (sx < 0 || sy < 0 || sx >= shot.width || sy >= shot.height) continue;
      const a = rgb(own, x, y), b = rgb(shot, sx, sy);
      ++count;
      if (a.some((v, i) => Math.abs(v - b[i]) > 16)) ++differ;
      first ??= a;
      varied ||= a.some((v, i) => v !== first[i]);
    }
  return { differ: count ? differ / count : 1, varied, count };
}

// `tierdrop-host edit PROJECT` on this display, as a user starts it: its process id, what it has
// printed so far (out, err), ended() to wait for its exit status, and kill().
export function startEdit(host, project, env = { ...process.env, QT_QPA_PLATFORM: 'xcb' }) {
  const proc = spawn(host, ['edit', project], { env, stdio: ['ignore', 'pipe', 'pipe'] });
  const edit = { pid: proc.pid, out: '', err: '', kill: () => proc.kill() };
  proc.stdout.on('data', (d) => { edit.out += d; });
  proc.stderr.on('data', (d) => { edit.err += d; });
  const exited = new Promise((resolve) => proc.on('exit', (code) => resolve({ code })));
  edit.ended = async () => (await until('edit to end',
    () => Promise.race([exited, new Promise((r) => setTimeout(() => r(null), 200))]))).code;
  return edit;
}
