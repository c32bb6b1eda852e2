// Publishes the sites the browser tests open, and writes OUTDIR/sites.json
// describing them.
//
//   node make-sites.mjs HOST OUTDIR
//
// HOST is tierdrop-host; the style settings the host cannot change (effect,
// colours, breakpoint sizes) are set with tdp-edit, found beside the host or
// named by TDP_EDIT.
import { execFileSync } from 'node:child_process';
import fs from 'node:fs';
import path from 'node:path';

const [hostArg, outArg] = process.argv.slice(2);
if (!hostArg || !outArg) {
  console.error('usage: make-sites.mjs HOST OUTDIR');
  process.exit(2);
}
const host = path.resolve(hostArg);
const edit = process.env.TDP_EDIT || path.join(path.dirname(host), 'tdp-edit');
const out = path.resolve(outArg);
fs.mkdirSync(out, { recursive: true });
// Projects and the linked file live outside the published sites.
const work = fs.mkdtempSync(path.join(path.dirname(out), 'tierdrop-projects-'));
process.on('exit', () => fs.rmSync(work, { recursive: true, force: true }));

function run(tool, ...args) {
  try {
    return execFileSync(tool, args, { encoding: 'utf8', stdio: ['ignore', 'pipe', 'pipe'] });
  } catch (e) {
    console.error(`${path.basename(tool)} ${args.join(' ')} failed (${e.status ?? e.code}):\n${e.stderr || e.message}`);
    process.exit(1);
  }
}
const hostRun = (...args) => run(host, ...args);
const project = (name, ...newArgs) => {
  const p = path.join(work, `${name}.tdp`);
  hostRun('new', p, ...newArgs);
  return p;
};

const m = {};

hostRun('demo', path.join(out, 'demo'));
m.demo = { dir: 'demo', pages: ['index', 'about', 'contact'] };

// Home links a local file and Blog, a parent, links a page; scripts and text
// files go to sub-folders of their own.
const noteText = 'Linked from the menu.\n';
const notesFile = path.join(work, 'notes.txt');
fs.writeFileSync(notesFile, noteText);
const links = project('links', '--pages', 'index,about');
hostRun('relink', links, '0', `file://${notesFile}`);
hostRun('relink', links, '1', './about.html');
hostRun('publish', links, path.join(out, 'links'), '--folder', 'js|scripts', '--folder', 'txt|docs');
m.links = {
  dir: 'links', page: 'index.html',
  file: { text: 'Home', href: './docs/notes.txt', path: 'docs/notes.txt', content: noteText },
  parent: { text: 'Blog', href: './about.html' },
};

// Colours of its own and a font size per breakpoint: 16 points (21px) at
// 480 pixels and below, 7 points (9.3px) at 320 and below.
const colours = { text: 'F0E68C', background: '1E3A5F', 'text-hover': '8B0000', 'background-hover': 'FFD700' };
const styled = project('styled', '--pages', 'index');
run(edit, styled, ...Object.entries(colours).flatMap(([k, v]) => ['--colour', `${k}=${v}`]),
  '--breakpoint-size', '0=16', '--breakpoint-size', '1=7');
hostRun('publish', styled, path.join(out, 'styled'), '--breakpoints', '480,320');
m.styled = {
  dir: 'styled', page: 'index.html', colours,
  // [viewport width, menu font size] on both sides of each breakpoint.
  sizes: [[481, '13px'], [480, '21px'], [321, '21px'], [320, '9.3px']],
};

const two = project('two', '--pages', 'index,about', '--objects', '2');
hostRun('publish', two, path.join(out, 'two'));
m.two = { dir: 'two', page: 'index.html' };

m.effects = [0, 1, 2, 3, 4].map((i) => {
  const p = project(`effect${i}`, '--pages', 'index');
  run(edit, p, '--animation', String(i));
  hostRun('publish', p, path.join(out, 'effects', String(i)));
  return { index: i, dir: `effects/${i}`, page: 'index.html' };
});

fs.writeFileSync(path.join(out, 'sites.json'), `${JSON.stringify(m, null, 2)}\n`);
console.log(`published the test sites into ${out}`);
