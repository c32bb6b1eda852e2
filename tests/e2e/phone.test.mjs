// A 300-item menu in four levels with a 200-character text, one page per effect, on a
// 375 x 667 touch screen: the page never grows wider, closed, open or while a level changes,
// and the open list fits the window below the trigger and scrolls by itself.
import assert from 'node:assert/strict';
import path from 'node:path';
import { describe, test } from 'node:test';
import { menuState, origins, settled, useBrowser } from './harness.mjs';

const ctx = useBrowser();
const { phone } = ctx.sites;
const screen = { viewport: { width: 375, height: 667 }, hasTouch: true, isMobile: true };

// Records, every frame from now on, the widest the page and the viewport have been.
const watchWidth = (page) => page.evaluate(() => {
  window.widest = { page: 0, viewport: 0 };
  const look = () => {
    const d = document.documentElement;
    window.widest.page = Math.max(window.widest.page, d.scrollWidth, document.body.scrollWidth);
    window.widest.viewport = Math.max(window.widest.viewport, window.innerWidth, d.clientWidth);
    requestAnimationFrame(look);
  };
  look();
});
const widest = (page) => page.evaluate(() => window.widest);

// Where the open list stands against the trigger and the window, and whether it scrolls.
const listBox = (page, id) => page.evaluate((wid) => {
  const w = document.getElementById(wid);
  const list = w.querySelector(':scope > ul.dl-menu').getBoundingClientRect();
  const cs = getComputedStyle(w.querySelector(':scope > ul.dl-menu'));
  const menu = w.querySelector(':scope > ul.dl-menu');
  return {
    top: list.top, bottom: list.bottom, left: list.left, right: list.right,
    trigger: w.querySelector('.dl-trigger').getBoundingClientRect().bottom,
    window: window.innerHeight, width: window.innerWidth,
    scrolls: menu.scrollHeight > menu.clientHeight, overflow: cs.overflowY, overscroll: cs.overscrollBehaviorY,
  };
}, id);

for (const origin of origins) {
  describe(`a big menu on a phone over ${origin}`, { concurrency: true }, () => {
    test('the published menu holds all 300 items', async () => {
      const s = await ctx.open(origin, path.join(phone.dir, phone.pages[0]), screen);
      // Every level gets a back entry: count the items the menu was given.
      const n = await s.page.evaluate(() => document.querySelectorAll('.dl-menu li:not(.dl-back)').length);
      assert.equal(n, phone.items);
      assert.equal(phone.items, 300);
      await s.done();
    });

    for (const [i, rel] of phone.pages.entries()) {
      test(`effect ${i + 1}: nothing widens the page, the open list fits and scrolls itself`, async () => {
        const s = await ctx.open(origin, path.join(phone.dir, rel), screen);
        const id = await s.page.evaluate(() => document.querySelector('.dl-menuwrapper').id);
        await watchWidth(s.page);
        await s.page.tap('.dl-trigger');
        await settled(s.page, id);

        const box = await listBox(s.page, id);
        assert.ok(box.top >= box.trigger, `the list starts below the trigger: ${JSON.stringify(box)}`);
        assert.ok(box.bottom <= box.window + 0.5, `the list ends in the window: ${JSON.stringify(box)}`);
        assert.ok(box.left >= 0 && box.right <= box.width, `the list is within the width: ${JSON.stringify(box)}`);
        assert.ok(box.scrolls, 'the top level is taller than the window, so the list scrolls');
        assert.equal(box.overflow, 'auto');
        assert.equal(box.overscroll, 'contain');

        // The long text wraps inside its entry.
        const long = await s.page.locator(`#${id} > ul > li:first-child > a`).evaluate((a) => {
          const r = a.getBoundingClientRect();
          return { right: r.right, list: a.closest('ul').getBoundingClientRect().right, height: r.height,
            overflows: a.scrollWidth > a.clientWidth };
        });
        assert.ok(long.right <= long.list && !long.overflows && long.height > 60, JSON.stringify(long));

        // Down to the fourth level and back, with every frame watched.
        for (const text of phone.path) {
          await s.page.tap(`#${id} > ul a:text-is("${text}")`);
          await settled(s.page, id);
        }
        const st = await menuState(s.page, id);
        assert.equal(st.openItem, phone.path.at(-1));
        assert.equal(st.entries[1], phone.longText);
        const deep = await s.page.locator(`#${id} li.dl-subviewopen > ul > li:nth-child(2) > a`).evaluate((a) => {
          const r = a.getBoundingClientRect();
          return r.left >= 0 && r.right <= window.innerWidth && a.scrollWidth <= a.clientWidth;
        });
        assert.ok(deep, 'the long text at the fourth level wraps inside the window');
        for (let k = 0; k < phone.path.length; k++) {
          await s.page.tap(`#${id} li.dl-subviewopen > ul > li.dl-back > a`);
          await settled(s.page, id);
        }
        assert.equal((await menuState(s.page, id)).openItem, null);
        await s.page.tap('.dl-trigger');
        await settled(s.page, id);
        assert.deepEqual(await widest(s.page), { page: 375, viewport: 375 });
        await s.done();
      });
    }

    test('the open list scrolls by itself; the page behind it stays', async () => {
      const s = await ctx.open(origin, path.join(phone.dir, phone.pages[0]), { ...screen, hasTouch: false, isMobile: false });
      const id = await s.page.evaluate(() => document.querySelector('.dl-menuwrapper').id);
      // A page long enough to scroll, so that a scroll passed on would show.
      await s.page.evaluate(() => {
        const tall = document.createElement('div');
        tall.style.height = '3000px';
        document.body.append(tall);
      });
      await s.page.click('.dl-trigger');
      await settled(s.page, id);
      await s.page.mouse.move(180, 400);
      for (let k = 0; k < 6; k++) await s.page.mouse.wheel(0, 1500);
      await s.page.waitForFunction((wid) => {
        const m = document.querySelector(`#${wid} > ul.dl-menu`);
        return m.scrollTop + m.clientHeight >= m.scrollHeight - 1;
      }, id);
      // The wheel events are handled by now; none of them reached the page.
      await s.page.evaluate(() => new Promise((r) => requestAnimationFrame(() => requestAnimationFrame(r))));
      assert.equal(await s.page.evaluate(() => window.scrollY), 0);
      const box = await listBox(s.page, id);
      assert.ok(box.bottom <= box.window + 0.5 && box.top >= box.trigger);
      await s.done();
    });
  });
}
