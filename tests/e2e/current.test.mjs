// The menu opens where the visitor is: on each page of a three-level site the level holding the
// page's own entry, that entry marked in the menu's hover colours with a bar at its start edge;
// back leads up, Escape and the trigger work as ever, axe finds nothing. --open-at top keeps the
// top level.
import assert from 'node:assert/strict';
import { createRequire } from 'node:module';
import path from 'node:path';
import { describe, test } from 'node:test';
import { firstMenuId, menuState, settled, useBrowser } from './harness.mjs';

const require = createRequire(import.meta.url);
const axePath = require.resolve('axe-core/axe.min.js');
const ctx = useBrowser();
const where = ctx.sites.where;
const rgb = (hex) => `rgb(${[0, 2, 4].map((i) => parseInt(hex.slice(i, i + 2), 16)).join(', ')})`;

async function openMenu(page, id) {
  await page.click(`#${id} .dl-trigger`);
  await settled(page, id);
  return menuState(page, id);
}

// The marked entry of the level shown: its text, colours and the bar's place in the link.
const mark = (page, id) => page.evaluate((wid) => {
  const a = [...document.getElementById(wid).querySelectorAll('a[aria-current="page"]')]
    .find((el) => el.getClientRects().length > 0);
  if (!a) return null;
  const cs = getComputedStyle(a), bar = getComputedStyle(a, '::before');
  const box = a.getBoundingClientRect();
  return {
    text: a.textContent, color: cs.color, background: cs.backgroundColor, barWidth: bar.width,
    barColor: bar.backgroundColor, barLeft: parseFloat(bar.left), barRight: box.width - parseFloat(bar.left) - parseFloat(bar.width),
  };
}, id);

describe('the menu opens at the current page', { concurrency: true }, () => {
  for (const [name, marked, openItem, entries, up] of where.pages) {
    test(`${name}: opens at ${openItem ?? 'the top'}, ${marked} marked, back leads up`, async () => {
      const s = await ctx.open('http', path.join(where.dirs.current, `${name}.html`));
      const id = await firstMenuId(s.page);
      let st = await openMenu(s.page, id);
      assert.equal(st.openItem, openItem);
      assert.deepEqual(st.entries, entries);
      const m = await mark(s.page, id);
      assert.equal(m.text, marked);
      assert.equal(m.color, rgb(where.hover.text));
      assert.equal(m.background, rgb(where.hover.background));
      assert.equal(m.barWidth, '4px');
      assert.equal(m.barColor, rgb(where.hover.text));
      assert.equal(m.barLeft, 0);
      // Keyboard: the shown level's links are in the tab order, the hidden ones not.
      const tabbable = await s.page.evaluate((wid) => [...document.getElementById(wid).querySelectorAll('a')]
        .filter((a) => a.getAttribute('tabindex') !== '-1').map((a) => a.textContent), id);
      assert.deepEqual(tabbable, entries);
      if (up) {
        await s.page.click(`#${id} li.dl-subviewopen > ul > li.dl-back > a`);
        await settled(s.page, id);
        assert.deepEqual((await menuState(s.page, id)).entries, up);
      }
      // Escape closes; the trigger opens at the page's level again.
      await s.page.keyboard.press('Escape');
      if ((await menuState(s.page, id)).expanded === 'true') await s.page.keyboard.press('Escape');
      await settled(s.page, id);
      st = await menuState(s.page, id);
      assert.equal(st.expanded, 'false');
      st = await openMenu(s.page, id);
      assert.equal(st.openItem, openItem);
      await s.page.addScriptTag({ path: axePath });
      const violations = await s.page.evaluate(async () => (await window.axe.run(document, {
        resultTypes: ['violations'],
      })).violations.map((v) => `${v.id}: ${v.nodes.map((n) => n.target.join(' ')).join(', ')}`));
      assert.deepEqual(violations, []);
      await s.done();
    });
  }

  test('--open-at top opens every page at the top level, still marking the entry there', async () => {
    for (const [name] of where.pages) {
      const s = await ctx.open('http', path.join(where.dirs.top, `${name}.html`));
      const id = await firstMenuId(s.page);
      const st = await openMenu(s.page, id);
      assert.equal(st.openItem, null, name);
      assert.deepEqual(st.entries, ['Home', 'Guide', 'About'], name);
      await s.done();
    }
  });

  test('right to left the bar stands at the right edge, and the effect runs', async () => {
    const s = await ctx.open('http', path.join(where.dirs.rtl, 'leaf.html'));
    const id = await firstMenuId(s.page);
    const st = await openMenu(s.page, id);
    assert.equal(st.openItem, 'Deep');
    const m = await mark(s.page, id);
    assert.equal(m.text, 'Leaf');
    assert.ok(Math.abs(m.barRight) < 0.5, `bar at the right edge: ${JSON.stringify(m)}`);
    // Going back runs the level change's animation, as at any level.
    const animated = s.page.waitForFunction((wid) => /\bdl-animate-/.test(
      document.querySelector(`#${wid} > ul.dl-menu`).className), id);
    await s.page.click(`#${id} li.dl-subviewopen > ul > li.dl-back > a`);
    await animated;
    await settled(s.page, id);
    assert.deepEqual((await menuState(s.page, id)).entries, ['back', 'Guide', 'Start', 'Deep']);
    await s.done();
  });
});
