// The menu's text as the browser shows it: the weight and slant of each font style on the links,
// a long text wrapping between its words on a phone (a single word wider than the menu broken
// inside), and a font name that is no CSS name kept from breaking the page's stylesheet.
import assert from 'node:assert/strict';
import fs from 'node:fs';
import path from 'node:path';
import { describe, test } from 'node:test';
import { origins, settled, useBrowser } from './harness.mjs';

const ctx = useBrowser();
const { text, font } = ctx.sites;
const phone = { viewport: { width: 375, height: 667 }, hasTouch: true, isMobile: true };
const rgb = (hex) => `rgb(${[0, 2, 4].map((i) => parseInt(hex.slice(i, i + 2), 16)).join(', ')})`;

// The link's text, the places where a line ends (the last letter before the break and the first
// after it, as indexes into the text), and whether the text stays inside its entry.
const lines = (page, selector) => page.locator(selector).evaluate((a) => {
  const node = a.firstChild;
  const range = document.createRange();
  const breaks = [];
  let top = null;
  let last = -1;
  for (let i = 0; i < node.data.length; i++) {
    if (/\s/.test(node.data[i])) continue;
    range.setStart(node, i);
    range.setEnd(node, i + 1);
    const box = range.getClientRects()[0];
    if (!box) continue;
    if (top !== null && box.top > top + 1) breaks.push([last, i]);
    top = box.top;
    last = i;
  }
  const list = a.closest('ul').getBoundingClientRect();
  return {
    text: node.data, breaks,
    inside: a.scrollWidth <= a.clientWidth && a.getBoundingClientRect().right <= list.right + 0.5,
  };
});

for (const origin of origins) {
  describe(`menu texts over ${origin}`, { concurrency: true }, () => {
    test('each font style reaches the links: bold as bold, italic as italic', async () => {
      for (const [i, rel] of text.pages.entries()) {
        const s = await ctx.open(origin, path.join(text.dir, rel));
        const got = await s.page.evaluate(() => {
          const cs = getComputedStyle(document.querySelector('.dl-menuwrapper li a'));
          return { weight: cs.fontWeight, style: cs.fontStyle };
        });
        assert.deepEqual(got, { weight: text.weights[i], style: text.italic[i] ? 'italic' : 'normal' }, rel);
        await s.done();
      }
    });

    test('on a phone a long text wraps between its words; only a word wider than the menu breaks', async () => {
      const s = await ctx.open(origin, path.join(text.dir, text.pages[0]), phone);
      const id = await s.page.evaluate(() => document.querySelector('.dl-menuwrapper').id);
      await s.page.tap('.dl-trigger');
      await settled(s.page, id);

      const words = await lines(s.page, `#${id} > ul > li:nth-child(1) > a`);
      assert.equal(words.text, text.words, 'the text reads as typed, with breakable blanks');
      assert.ok(words.breaks.length >= 2, `the 200 characters take several lines: ${JSON.stringify(words.breaks)}`);
      for (const [before, after] of words.breaks) {
        assert.ok(after > before + 1 && /^\s+$/.test(words.text.slice(before + 1, after)),
          `a line ends between words, not in "${words.text.slice(before - 5, after + 5)}"`);
      }
      assert.ok(words.inside, 'the text stays inside its entry');

      const one = await lines(s.page, `#${id} > ul > li:nth-child(2) > a`);
      assert.equal(one.text, text.oneWord);
      assert.ok(one.breaks.length >= 1 && one.inside, `the word wider than the menu breaks inside: ${JSON.stringify(one)}`);
      await s.done();
    });

    test('the published markup keeps its no-break spaces', () => {
      const html = fs.readFileSync(path.join(ctx.sites.root, text.dir, text.pages[0]), 'utf8');
      const encoded = [...text.words].map((c) => (c === ' ' ? '&nbsp;' : c.charCodeAt(0) > 0x7F ? `&#${c.charCodeAt(0)};` : c)).join('');
      assert.ok(html.includes(`>${encoded}</a>`), 'the text is written as the module wrote it');
    });

    test('a font name with a quote and a brace is kept whole; the menu after it keeps its colours', async () => {
      const s = await ctx.open(origin, path.join(font.dir, font.page));
      const menus = await s.page.evaluate(() => [...document.querySelectorAll('.dl-menuwrapper')].map((w) => ({
        family: getComputedStyle(w).fontFamily,
        trigger: getComputedStyle(w.querySelector('.dl-trigger')).backgroundColor,
        list: getComputedStyle(w.querySelector('ul.dl-menu')).backgroundColor,
        link: getComputedStyle(w.querySelector('li a')).color,
      })));
      assert.equal(menus.length, 2);
      assert.equal(menus[0].family, JSON.stringify(font.fontName), 'the first menu names the font as stored');
      for (const [i, m] of menus.entries()) {
        const c = font.colours[i];
        assert.deepEqual([m.trigger, m.list, m.link], [rgb(c.background), rgb(c.background), rgb(c.text)], `menu ${i + 1}`);
      }
      await s.done();
    });
  });
}
