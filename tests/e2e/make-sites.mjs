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
// On the about page Blog leads to that very page.
hostRun('relink', links, '1', './about.html', '--page', 'about');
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

// The second menu has an effect and colours of its own.
const two = project('two', '--pages', 'index,about', '--objects', '2');
const secondColours = { text: '1E3A5F', background: 'F0E68C', 'text-hover': 'FFFFFF', 'background-hover': '8B0000' };
run(edit, two, '--object', '1', '--animation', '3',
  ...Object.entries(secondColours).flatMap(([k, v]) => ['--colour', `${k}=${v}`]));
hostRun('publish', two, path.join(out, 'two'));
m.two = { dir: 'two', page: 'index.html', effects: [0, 3], colours: ['424242', secondColours.background] };

// A menu file of tdp-edit: one item a line, a tab per level, text, address and target between tabs.
const menuFile = (name, lines) => {
  const f = path.join(work, `${name}.menu`);
  fs.writeFileSync(f, `${lines.join('\n')}\n`);
  return f;
};

// 300 items in four levels, a long text at the top and at the bottom level, one page per effect.
const longText = `${'A very long item text that goes on '.repeat(6)}and on to the end`.slice(0, 200);
const big = [longText];
for (let t = 1; t < 28; t++) {
  big.push(`Top ${t}`);
  if (t > 4) continue;
  for (let c = 1; c <= 4; c++) {
    big.push(`\tGroup ${t}.${c}`);
    for (let g = 1; g <= 4; g++) {
      big.push(`\t\tEntry ${t}.${c}.${g}`);
      for (let l = 1; l <= 3; l++) big.push(`\t\t\t${t === 1 && c === 1 && g === 1 && l === 1 ? longText : `Leaf ${t}.${c}.${g}.${l}`}`);
    }
  }
}
const phonePages = [0, 1, 2, 3, 4].map((i) => `effect${i}`);
const phone = project('phone', '--pages', phonePages.join(','));
phonePages.forEach((page, i) => run(edit, phone, '--page', page, '--animation', String(i), '--menu', menuFile('big', big)));
hostRun('publish', phone, path.join(out, 'phone'));
m.phone = {
  dir: 'phone', pages: phonePages.map((p) => `${p}.html`), items: big.length, longText,
  // Top 1 > Group 1.1 > Entry 1.1.1 holds the long text at the fourth level.
  path: ['Top 1', 'Group 1.1', 'Entry 1.1.1'],
};

// Texts as typed: an emoji, an address and a target with quotes and angle brackets.
const typed = {
  emoji: 'Smile \u{1F600} \u{1F1E9}\u{1F1EA}',
  href: '"><img src=x onerror="window.injected=1">',
  target: 'a"b<c>',
};
const texts = project('texts', '--pages', 'index');
run(edit, texts, '--menu', menuFile('texts', [
  `${typed.emoji}\t./index.html`,
  `Quoted\t${typed.href}`,
  `Targeted\t./index.html\t${typed.target}`,
]));
hostRun('publish', texts, path.join(out, 'texts'));
m.texts = { dir: 'texts', page: 'index.html', typed };

// A page per font style, each menu with a text of words too long for a phone's line and a
// single word wider than the menu.
const styles = ['normal', 'italic', 'bold', 'bolditalic'];
const words = Array(3).fill('Très long libellé du menu principal, avec des mots courts et longs').join(' ');
const oneWord = 'Anticonstitutionnellement'.repeat(4);
const textMenu = menuFile('text', [`${words}\t./index.html`, `${oneWord}\t./index.html`, 'Home\t./index.html']);
const styledText = project('text', '--pages', styles.join(','));
styles.forEach((page, i) => run(edit, styledText, '--page', page, '--font-style', String(i), '--menu', textMenu));
hostRun('publish', styledText, path.join(out, 'text'));
m.text = {
  dir: 'text', pages: styles.map((p) => `${p}.html`), words, oneWord,
  // What the browser computes for the links, by page.
  weights: ['300', '300', '700', '700'], italic: [false, true, false, true],
};

// A font name that is no CSS name, on the first of two menus with colours of their own.
const fontName = 'Ari"al}x';
const font = project('font', '--pages', 'index', '--objects', '2');
const fontColours = [
  { text: 'F0E68C', background: '1E3A5F', 'text-hover': '8B0000', 'background-hover': 'FFD700' },
  { text: '1E3A5F', background: 'F0E68C', 'text-hover': 'FFFFFF', 'background-hover': '8B0000' },
];
fontColours.forEach((colours, i) => run(edit, font, '--object', String(i),
  ...(i === 0 ? ['--font-name', fontName] : []),
  ...Object.entries(colours).flatMap(([k, v]) => ['--colour', `${k}=${v}`])));
hostRun('publish', font, path.join(out, 'font'));
m.font = { dir: 'font', page: 'index.html', fontName, colours: fontColours };

// Two default menus on pages written right to left, in a language of their own.
const rtl = project('rtl', '--pages', 'index,about', '--objects', '2');
run(edit, rtl, '--object', '1', '--animation', '1');
hostRun('publish', rtl, path.join(out, 'rtl'), '--dir', 'rtl', '--lang', 'he', '--back-text', '\u05D7\u05D6\u05E8\u05D4');
m.rtl = { dir: 'rtl', page: 'index.html', lang: 'he', backText: '\u05D7\u05D6\u05E8\u05D4' };

// Three levels, a page at each: the menu opens where the page's own entry is. Guide is a page
// and a parent; Deep is a parent only. Published again with the top level always first, and
// right to left with the third effect.
const where = project('where', '--pages', 'index,guide,start,leaf');
const whereMenu = path.join(work, 'where.txt');
fs.writeFileSync(whereMenu, 'Home\t./index.html\nGuide\t./guide.html\n\tStart\t./start.html\n\tDeep\n'
  + '\t\tLeaf\t./leaf.html\n\t\tOther\t./other.html\nAbout\n');
run(edit, where, '--all', '--menu', whereMenu, '--colour', 'text-hover=FFFFFF', '--colour', 'background-hover=8B0000');
hostRun('publish', where, path.join(out, 'where'));
hostRun('publish', where, path.join(out, 'where-top'), '--open-at', 'top');
run(edit, where, '--all', '--animation', '2');
hostRun('publish', where, path.join(out, 'where-rtl'), '--dir', 'rtl', '--lang', 'he');
m.where = {
  dirs: { current: 'where', top: 'where-top', rtl: 'where-rtl' },
  hover: { text: 'FFFFFF', background: '8B0000' },
  // Each page: the entry marked, the item whose level opens, that level's entries, and the
  // level back leads to.
  pages: [
    ['index', 'Home', null, ['Home', 'Guide', 'About'], null],
    ['guide', 'Guide', 'Guide', ['back', 'Guide', 'Start', 'Deep'], ['Home', 'Guide', 'About']],
    ['start', 'Start', 'Guide', ['back', 'Guide', 'Start', 'Deep'], ['Home', 'Guide', 'About']],
    ['leaf', 'Leaf', 'Deep', ['back', 'Leaf', 'Other'], ['back', 'Guide', 'Start', 'Deep']],
  ],
};

m.effects = [0, 1, 2, 3, 4].map((i) => {
  const p = project(`effect${i}`, '--pages', 'index');
  run(edit, p, '--animation', String(i));
  hostRun('publish', p, path.join(out, 'effects', String(i)));
  return { index: i, dir: `effects/${i}`, page: 'index.html' };
});

fs.writeFileSync(path.join(out, 'sites.json'), `${JSON.stringify(m, null, 2)}\n`);
console.log(`published the test sites into ${out}`);
