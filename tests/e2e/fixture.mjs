// Hand-made published pages, shaped like the host's output. They let the browser
// tests run before the host can publish, and give the five effect blocks for the
// effect test when the host has no way to choose the effect.
import fs from 'node:fs';
import path from 'node:path';
import { fileURLToPath } from 'node:url';

const here = path.dirname(fileURLToPath(import.meta.url));
export const repoRoot = path.resolve(here, '..', '..');

export const defaultSettings = {
  fontName: 'Arial', fontSize: 10, fontStyle: 0,
  text: 0xffffff, background: 0x424242, textHover: 0x000000, backgroundHover: 0xa9a9a9,
  paddingTop: 15, paddingRight: 20, paddingBottom: 15, paddingLeft: 20,
  animation: 0,
};

// COLORREF is 0x00BBGGRR; CSS wants red first.
export function colorToHex(c) {
  const h = (v) => v.toString(16).toUpperCase().padStart(2, '0');
  return `#${h(c & 0xff)}${h((c >> 8) & 0xff)}${h((c >> 16) & 0xff)}`;
}

const pixelRows = [
  [6, '8'], [7, '9.3'], [8, '11'], [9, '12'], [10, '13'], [11, '15'], [12, '16'], [13, '17'],
  [14, '19'], [15, '20'], [16, '21'], [18, '24'], [20, '27'], [22, '29'], [24, '32'], [26, '35'],
  [28, '37'], [32, '43'], [36, '48'], [40, '53'], [48, '64'], [56, '75'], [64, '85'], [72, '96'],
  [80, '107'], [96, '128'],
];

export function pixelText(points) {
  for (const [limit, text] of pixelRows) if (points <= limit) return text;
  return '12';
}

export function baseCss(s) {
  const px = pixelText(s.fontSize);
  const H = Math.trunc(parseInt(px, 10) / 2);
  const T = Math.trunc((s.paddingTop + H + s.paddingBottom + 2) / 2);
  const c = colorToHex;
  const rule = (sel, ...decl) => [...[].concat(sel), '{', ...decl.map((d) => `   ${d}`), '}'];
  return [
    ...rule('.dl-menuwrapper', 'width: 100%;', 'float: left;', 'position: relative;',
      '-webkit-perspective: 1000px;', 'perspective: 1000px;',
      '-webkit-perspective-origin: 50% 200%;', 'perspective-origin: 50% 200%;',
      `font-family: ${s.fontName};`, `font-size: ${px}px;`,
      `font-weight: ${s.fontStyle >= 2 ? 'bold' : 'normal'};`,
      `font-style: ${s.fontStyle === 1 || s.fontStyle === 3 ? 'italic' : 'normal'};`),
    ...rule('.dl-menuwrapper a', 'text-decoration: none;'),
    ...rule('.dl-menuwrapper:first-child ', 'margin-right: 100px;'),
    ...rule('.dl-menuwrapper button ', `background-color: ${c(s.background)};`, 'border: none;',
      'width: 48px;', 'height: 45px;', 'text-indent: -900em;', 'overflow: hidden;',
      'position: relative;', 'cursor: pointer;', 'outline: none;'),
    ...rule(['.dl-menuwrapper button:hover,', '.dl-menuwrapper button.dl-active,', '.dl-menuwrapper ul '],
      `background-color: ${c(s.backgroundHover)};`),
    ...rule('.dl-menuwrapper button:after ', 'content: "";', 'position: absolute;', 'width: 68%;',
      'height: 5px;', `background-color: ${c(s.text)};`, 'top: 10px;', 'left: 16%;',
      `box-shadow: 0 10px 0 ${c(s.text)}, 0 20px 0 ${c(s.text)};`),
    ...rule('.dl-menuwrapper ul ', `background-color: ${c(s.background)};`),
    ...rule('.dl-menuwrapper ul ', 'padding: 0;', 'list-style: none;',
      '-webkit-transform-style: preserve-3d;', 'transform-style: preserve-3d;'),
    ...rule('.dl-menuwrapper li ', 'position: relative;'),
    ...rule('.dl-menuwrapper li a ', 'display: block;', 'position: relative;',
      `padding: ${s.paddingTop}px ${s.paddingRight}px ${s.paddingBottom}px ${s.paddingLeft}px;`,
      'line-height: 20px;', 'font-weight: 300;', `color: ${c(s.text)};`, 'outline: none;'),
    ...rule('.no-touch .dl-menuwrapper li a:hover ', `color: ${c(s.textHover)};`,
      `background-color: ${c(s.backgroundHover)};`),
    ...rule('.dl-menuwrapper li.dl-back > a ', 'padding-left: 30px;', 'background: rgba(0,0,0,0.1);'),
    ...rule(['.dl-menuwrapper li.dl-back:after,', '.dl-menuwrapper li > a:not(:only-child):after '],
      'position: absolute;', `top: ${T}px;`, 'display: inline-block;', 'width: 0;', 'height: 0;',
      `margin-left: ${H}px;`, 'vertical-align: middle;', `border-left: ${H}px solid ${c(s.text)};`,
      `border-top: ${H - 2}px solid transparent;`, `border-bottom: ${H - 2}px solid transparent;`,
      'border-right: 0 dotted;', 'content: " ";'),
    ...rule('.dl-menuwrapper li.dl-back:after ', `left: ${H}px;`, `color: ${c(s.text)};`,
      '-webkit-transform: rotate(180deg);', 'transform: rotate(180deg);'),
    ...rule(['.dl-menuwrapper li.dl-back:hover:after,', '.dl-menuwrapper li > a:not(:only-child):hover:after '],
      `border-left-color: ${c(s.textHover)};`),
    ...rule('.dl-menuwrapper li > a:after ', 'right: 10px;', 'color: rgba(0,0,0,0.15);'),
    ...rule('.dl-menuwrapper .dl-menu ', 'margin: 5px 0 0 0;', 'position: absolute;', 'width: 100%;',
      'opacity: 0;', 'pointer-events: none;', '-webkit-transform: translateY(10px);',
      'transform: translateY(10px);', '-webkit-backface-visibility: hidden;', 'backface-visibility: hidden;'),
    ...rule('.dl-menuwrapper .dl-menu.dl-menu-toggle ', 'transition: all 0.3s ease;'),
    ...rule('.dl-menuwrapper .dl-menu.dl-menuopen ', 'opacity: 1;', 'pointer-events: auto;',
      '-webkit-transform: translateY(0px);', 'transform: translateY(0px);'),
    ...rule('.dl-menuwrapper li .dl-submenu ', 'display: none;'),
    ...rule(['.dl-menu.dl-subview li,', '.dl-menu.dl-subview li.dl-subviewopen > a,',
      '.dl-menu.dl-subview li.dl-subview > a '], 'display: none;'),
    ...rule(['.dl-menu.dl-subview li.dl-subview,', '.dl-menu.dl-subview li.dl-subview .dl-submenu,',
      '.dl-menu.dl-subview li.dl-subviewopen,', '.dl-menu.dl-subview li.dl-subviewopen > .dl-submenu,',
      '.dl-menu.dl-subview li.dl-subviewopen > .dl-submenu > li '], 'display: block;'),
    ...rule('.dl-menuwrapper > .dl-submenu ', 'position: absolute;', 'width: 100%;', 'top: 50px;',
      'left: 0;', 'margin: 0;'),
  ];
}

// Per effect: the steps of MenuAnimIn, MenuAnimOut, SubMenuAnimIn, SubMenuAnimOut
// as [percent, transform, opacity], and the four rules' timing.
const tz = (v) => `translateZ(${v})`;
const effects = [
  {
    steps: [
      [[0, 'translateZ(-500px) rotateY(0deg)', '0'], [20, 'translateZ(-250px) rotateY(30deg)', '0.5'],
        [100, 'translateZ(0px) rotateY(0deg)', '1']],
      [[0], [50, 'translateZ(-250px) rotateY(30deg)'], [75, 'translateZ(-372.5px) rotateY(15deg)', '.5'],
        [100, 'translateZ(-500px) rotateY(0deg)', '0']],
      [[0, 'translateX(50%)', '0'], [100, 'translateX(0px)', '1']],
      [[0, 'translateX(0%)', '1'], [100, 'translateX(50%)', '0']],
    ],
    timing: ['0.4s', '0.3s', '0.4s ease', '0.4s ease'],
  },
  {
    steps: [
      [[0, 'translateX(-100%)', '0'], [100, 'translateX(0px)', '1']],
      [[0], [100, 'translateX(-100%)', '0']],
      [[0, 'translateX(100%)', '0'], [100, 'translateX(0px)', '1']],
      [[0, 'translateX(0%)', '1'], [100, 'translateX(100%)', '0']],
    ],
    timing: Array(4).fill('0.3s ease-in-out'),
  },
  ...[['300px', '-300px'], ['-300px', '300px']].map(([menu, sub]) => ({
    steps: [
      [[0, tz(menu), '0'], [100, tz('0px'), '1']],
      [[0], [100, tz(menu), '0']],
      [[0, tz(sub), '0'], [100, tz('0px'), '1']],
      [[0, tz('0px'), '1'], [100, tz(sub), '0']],
    ],
    timing: Array(4).fill('0.4s ease'),
  })),
  {
    steps: [
      [[0, 'translateY(40%)', '0'], [100, 'translateY(0)', '1']],
      [[0], [100, 'translateY(40%)', '0']],
      [[0, tz('-200px'), '0'], [100, tz('0'), '1']],
      [[0, tz('0'), '1'], [100, tz('-200px'), '0']],
    ],
    timing: Array(4).fill('0.4s ease'),
  },
];

export function effectCss(index) {
  const e = effects[index];
  if (!e) return [];
  const names = ['MenuAnimIn', 'MenuAnimOut', 'SubMenuAnimIn', 'SubMenuAnimOut'];
  const step = (withStandard) => ([pct, t, o]) => {
    const parts = [];
    if (t) parts.push(`-webkit-transform: ${t};`, ...(withStandard ? [`transform: ${t};`] : []));
    if (o) parts.push(`opacity: ${o};`);
    return `   ${pct}% { ${parts.join(' ')}${parts.length ? ' ' : ''}}`;
  };
  const frames = (prefix, withStandard) => names.flatMap((n, i) =>
    [`@${prefix}keyframes ${n}`, '{', ...e.steps[i].map(step(withStandard)), '}']);
  const selectors = ['.dl-menu.dl-animate-out', '.dl-menu.dl-animate-in',
    '.dl-menuwrapper > .dl-submenu.dl-animate-in', '.dl-menuwrapper > .dl-submenu.dl-animate-out'];
  const ruleNames = ['MenuAnimOut', 'MenuAnimIn', 'SubMenuAnimIn', 'SubMenuAnimOut'];
  return [
    ...frames('-webkit-', false), ...frames('', true),
    ...selectors.flatMap((sel, i) => [sel, '{', `   -webkit-animation: ${ruleNames[i]} ${e.timing[i]};`,
      `   animation: ${ruleNames[i]} ${e.timing[i]};`, '}']),
  ];
}

const crlf = (lines) => lines.map((l) => `${l}\r\n`).join('');

export function stylesheet(settings = {}) {
  const s = { ...defaultSettings, ...settings };
  return crlf([...baseCss(s), ...effectCss(s.animation)]);
}

export function breakpointCss(points) {
  return crlf(['.dl-menuwrapper', '{', `   font-size: ${pixelText(points)}px;`, '}']);
}

// The default tree; an item is [text, url?, children?].
const subs = () => ['Sub Menu 1', 'Sub Menu 2', 'Sub Menu 3'].map((t) => ({ text: t }));
export function defaultTree() {
  return [
    { text: 'Home' },
    { text: 'Blog', children: ['Design', 'HTML', 'CSS', 'JavaScript'].map((t) => ({ text: t, children: subs() })) },
    { text: 'Work', children: ['Web Design', 'Typography', 'Applications'].map((t) => ({ text: t, children: subs() })) },
    { text: 'About' },
  ];
}

const encode = (t) => t.replace(/&/g, '&amp;').replace(/</g, '&lt;').replace(/>/g, '&gt;')
  .replace(/[\u0080-\uffff]/g, (ch) => `&#${ch.charCodeAt(0)};`).replace(/ /g, '&nbsp;');

// folders maps a file extension to its publish sub-folder.
const subFolder = (folders, name) => folders[path.extname(name).slice(1).toLowerCase()] || '';

function buildItem(item, depth, out, folders) {
  const ind = '   '.repeat(depth);
  const hasSubs = item.children && item.children.length;
  let s = `${ind}<li>`;
  if (hasSubs) s += `\r\n${ind}`;
  const url = item.url || '';
  if (url && url.toLowerCase() !== 'http://') {
    let href = url;
    const p = url.indexOf('file://');
    if (p >= 0) {
      const q = Math.max(url.lastIndexOf('\\'), url.lastIndexOf('/'));
      const sub = subFolder(folders, url);
      if (q >= p) href = url.split(url.slice(p, q + 1)).join(sub ? `./${sub}/` : './');
    }
    s += `<a href="${href}"${item.target ? ` target="${item.target}"` : ''}>${encode(item.text)}</a>\r\n`;
  } else {
    s += `<a href="#">${encode(item.text)}</a>\r\n`;
  }
  if (hasSubs) {
    s += `${ind}<ul class="dl-submenu">\r\n`;
    out.push(s);
    for (const c of item.children) buildItem(c, depth + 1, out, folders);
    out.push(`${ind}</ul>\r\n${ind}</li>\r\n`);
  } else {
    out.push(`${s.trimEnd()}</li>\r\n`);
  }
}

export function markup(tree, id, folders = {}) {
  const out = [`<div id="${id}" class="dl-menuwrapper">\r\n<button class="dl-trigger">Menu</button>\r\n<ul class="dl-menu">\r\n`];
  for (const item of tree) buildItem(item, 0, out, folders);
  out.push('</ul>\r\n</div>\r\n');
  return out.join('');
}

export function readyScript(id) {
  return crlf([`   $('#${id}').dlmenu({`,
    "      animationClasses : { classin : 'dl-animate-in', classout : 'dl-animate-out' }", '   });']);
}

export function headerHtml(folder) {
  const pre = folder ? `${folder}/` : '';
  return crlf([`<script type="text/javascript" src="${pre}modernizr.custom.js"></script>`,
    `<script type="text/javascript" src="${pre}jquery.dlmenu.js"></script>`]);
}

// One page: objects is a list of { tree, settings, breakpoints: { width: points } }.
export function pageHtml(name, objects, { folders = {}, pages = [name] } = {}) {
  const ids = objects.map((o, i) => `tierdrop${i + 1}`);
  const folder = folders.js || '';
  const pre = folder ? `${folder}/` : '';
  const css = objects.map((o) => stylesheet(o.settings)).join('');
  const bps = objects.flatMap((o) => Object.entries(o.breakpoints || {}))
    .map(([w, pt]) => `@media (max-width: ${w}px)\r\n{\r\n${breakpointCss(pt)}}\r\n`).join('');
  const navs = objects.map((o, i) =>
    `<nav aria-label="Menu ${i + 1}">\r\n${markup(o.tree || defaultTree(), ids[i], folders)}</nav>\r\n`).join('');
  const links = pages.map((p) => `<li><a href="./${p}.html">${p}</a></li>`).join('');
  return `<!DOCTYPE html>\r\n<html lang="en">\r\n<head>\r\n<meta charset="utf-8">\r\n`
    + '<meta name="viewport" content="width=device-width, initial-scale=1">\r\n'
    + `<title>${name}</title>\r\n<script src="${pre}jquery-1.11.1.min.js"></script>\r\n`
    + `${headerHtml(folder)}<style>\r\n${css}${bps}</style>\r\n</head>\r\n<body>\r\n${navs}`
    + `<main>\r\n<h1>${name}</h1>\r\n<p>Page ${name}.</p>\r\n<ul>${links}</ul>\r\n</main>\r\n`
    + `<script>\r\n$(document).ready(function () {\r\n${ids.map(readyScript).join('')}});\r\n</script>\r\n`
    + '</body>\r\n</html>\r\n';
}

export function copyScripts(dir, folder = '') {
  const dest = path.join(dir, folder);
  fs.mkdirSync(dest, { recursive: true });
  for (const f of ['modernizr.custom.js', 'jquery.dlmenu.js']) {
    fs.copyFileSync(path.join(repoRoot, 'res', f), path.join(dest, f));
  }
  fs.copyFileSync(path.join(repoRoot, 'node_modules', 'jquery', 'dist', 'jquery.min.js'),
    path.join(dest, 'jquery-1.11.1.min.js'));
}

function linkedFiles(items) {
  return items.flatMap((it) => [...(it.url && it.url.includes('file://') ? [it.url.split('file://')[1]] : []),
    ...linkedFiles(it.children || [])]);
}

// pages: { name: objects }; folders: { extension: sub-folder }.
export function writeSite(dir, pages, { folders = {} } = {}) {
  fs.mkdirSync(dir, { recursive: true });
  const names = Object.keys(pages);
  for (const name of names) {
    fs.writeFileSync(path.join(dir, `${name}.html`), pageHtml(name, pages[name], { folders, pages: names }));
    for (const o of pages[name]) {
      for (const src of linkedFiles(o.tree || [])) {
        const dest = path.join(dir, subFolder(folders, src));
        fs.mkdirSync(dest, { recursive: true });
        fs.copyFileSync(src, path.join(dest, path.basename(src)));
      }
    }
  }
  copyScripts(dir, folders.js || '');
  return dir;
}

// The page with every object's effect block replaced by the block of effect index.
export function withEffect(html, index) {
  const block = crlf(effectCss(index));
  const last = '.dl-menuwrapper > .dl-submenu.dl-animate-out';
  let out = '';
  let rest = html;
  for (;;) {
    const start = rest.indexOf('@-webkit-keyframes MenuAnimIn');
    if (start < 0) break;
    const tail = rest.indexOf(last, start);
    let end = rest.indexOf('}', tail) + 1;
    if (rest.startsWith('\r\n', end)) end += 2;
    out += rest.slice(0, start) + block;
    rest = rest.slice(end);
  }
  return out + rest;
}
