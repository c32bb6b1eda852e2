// The demo site's menu in the browser: the trigger, opening and closing, levels,
// leaf links, hover colours and touch.
import assert from 'node:assert/strict';
import path from 'node:path';
import { describe, test } from 'node:test';
import { firstMenuId, has, menuState, origins, settled, useBrowser } from './harness.mjs';

const ctx = useBrowser();
const demo = ctx.sites.demo;
const page0 = path.join(demo.dir, 'index.html');
const blogEntries = ['back', 'Design', 'HTML', 'CSS', 'JavaScript'];
const topEntries = ['Home', 'Blog', 'Work', 'About'];
// The demo has the default colours.
const styles = [
  ['default', page0, { text: 'FFFFFF', background: '424242', 'text-hover': '000000', 'background-hover': 'A9A9A9' }],
  ['own colours', path.join(ctx.sites.styled.dir, ctx.sites.styled.page), ctx.sites.styled.colours],
];
// Clicks the trigger and returns the classes as the click left them, read in the click's own
// task: a busy machine may end the 0.3-second transition before the next look.
async function clickTrigger(page, id) {
  await page.evaluate((wid) => {
    const w = document.getElementById(wid);
    w.querySelector('.dl-trigger').addEventListener('click', () => {
      window.afterClick = {
        trigger: w.querySelector('.dl-trigger').className,
        menu: w.querySelector(':scope > ul.dl-menu').className.split(/\s+/).filter(Boolean).sort(),
      };
    }, { once: true });
  }, id);
  await page.click(`#${id} .dl-trigger`);
  return page.evaluate(() => window.afterClick);
}

const rgb = (hex) => `rgb(${[0, 2, 4].map((i) => parseInt(hex.slice(i, i + 2), 16)).join(', ')})`;

for (const origin of origins) {
  describe(`demo site over ${origin}`, { concurrency: true }, () => {
    test('trigger is 48 x 45 pixels in the background colour, menu hidden', async () => {
      const s = await ctx.open(origin, page0);
      const got = await s.page.evaluate(() => {
        const b = document.querySelector('.dl-trigger');
        const r = b.getBoundingClientRect();
        const m = getComputedStyle(document.querySelector('.dl-menu'));
        return {
          w: r.width, h: r.height, bg: getComputedStyle(b).backgroundColor,
          opacity: m.opacity, pointer: m.pointerEvents, root: document.documentElement.className,
          features: [Modernizr.cssanimations, Modernizr.csstransitions, Modernizr.touch],
          prefixed: ['animation', 'transition-duration', 'noSuchProperty'].map(Modernizr.prefixed),
        };
      });
      assert.equal(got.w, 48);
      assert.equal(got.h, 45);
      assert.equal(got.bg, 'rgb(66, 66, 66)');
      assert.equal(got.opacity, '0');
      assert.equal(got.pointer, 'none');
      assert.deepEqual(got.root.split(' ').sort(), ['cssanimations', 'csstransitions', 'js', 'no-touch']);
      assert.deepEqual(got.features, [true, true, false]);
      assert.deepEqual(got.prefixed, ['animation', 'transitionDuration', false]);
      await s.done();
    });

    test('trigger opens and closes; a closed menu is back at its top level', async () => {
      const s = await ctx.open(origin, page0);
      const id = await firstMenuId(s.page);
      let st = await clickTrigger(s.page, id);
      assert.match(st.trigger, /\bdl-active\b/);
      assert.ok(has(st, 'dl-menuopen') && has(st, 'dl-menu-toggle'), st.menu.join(' '));
      await settled(s.page, id);
      st = await menuState(s.page, id);
      assert.deepEqual(st.menu, ['dl-menu', 'dl-menuopen']);
      assert.deepEqual(st.entries, topEntries);
      assert.equal(await s.page.evaluate(() => getComputedStyle(document.querySelector('.dl-menu')).opacity), '1');

      await s.page.click('text=Blog');
      await settled(s.page, id);
      st = await clickTrigger(s.page, id);
      assert.doesNotMatch(st.trigger, /\bdl-active\b/);
      assert.ok(!has(st, 'dl-menuopen') && has(st, 'dl-menu-toggle'), st.menu.join(' '));
      await settled(s.page, id);
      st = await menuState(s.page, id);
      assert.deepEqual(st.menu, ['dl-menu']);
      assert.equal(await s.page.locator(`#${id} li.dl-subview, #${id} li.dl-subviewopen`).count(), 0);
      await s.done();
    });

    test('Blog opens its level with back first; back returns; deeper levels chain', async () => {
      const s = await ctx.open(origin, page0);
      const id = await firstMenuId(s.page);
      // Every sub-level got exactly one back entry, as its first entry.
      const backs = await s.page.evaluate((wid) => [...document.querySelectorAll(`#${wid} ul.dl-submenu`)]
        .map((ul) => [ul.children[0].className, ul.querySelectorAll(':scope > li.dl-back').length]), id);
      assert.equal(backs.length, 9);
      assert.ok(backs.every(([cls, n]) => cls === 'dl-back' && n === 1), JSON.stringify(backs));

      await s.page.click('.dl-trigger');
      await settled(s.page, id);
      await s.page.click(`#${id} > ul > li > a:text-is("Blog")`);
      await settled(s.page, id);
      let st = await menuState(s.page, id);
      assert.ok(has(st, 'dl-subview'));
      assert.equal(st.openItem, 'Blog');
      assert.deepEqual(st.entries, blogEntries);
      assert.equal(st.copies, 0);

      await s.page.click(`#${id} li.dl-subviewopen > ul > li > a:text-is("CSS")`);
      await settled(s.page, id);
      st = await menuState(s.page, id);
      assert.equal(st.openItem, 'CSS');
      assert.deepEqual(st.entries, ['back', 'Sub Menu 1', 'Sub Menu 2', 'Sub Menu 3']);
      assert.equal(await s.page.locator(`#${id} li.dl-subview > a:text-is("Blog")`).count(), 1);

      await s.page.click(`#${id} li.dl-subviewopen > ul > li.dl-back`);
      await settled(s.page, id);
      st = await menuState(s.page, id);
      assert.equal(st.openItem, 'Blog');
      assert.deepEqual(st.entries, blogEntries);

      await s.page.click(`#${id} li.dl-subviewopen > ul > li.dl-back > a`);
      await settled(s.page, id);
      st = await menuState(s.page, id);
      assert.equal(st.openItem, null);
      assert.deepEqual(st.menu, ['dl-menu', 'dl-menuopen']);
      assert.deepEqual(st.entries, topEntries);
      await s.done();
    });

    test('an entry clicked while a level change runs opens its level, every branch whole', async () => {
      const s = await ctx.open(origin, page0);
      const id = await firstMenuId(s.page);
      const branches = () => s.page.evaluate((wid) => [...document.querySelectorAll(`#${wid} > ul ul.dl-submenu`)]
        .map((ul) => `${ul.id}: ${ul.querySelectorAll('a').length}`), id);
      await s.page.click('.dl-trigger');
      await settled(s.page, id);
      const before = await branches();
      // The second click comes a few frames into the change to Blog's level.
      await s.page.evaluate(async (wid) => {
        const frame = () => new Promise((resolve) => requestAnimationFrame(() => setTimeout(resolve, 0)));
        const top = (text) => [...document.querySelectorAll(`#${wid} > ul > li > a`)].find((a) => a.textContent === text);
        top('Blog').click();
        await frame();
        await frame();
        top('Work').click();
      }, id);
      await settled(s.page, id);
      assert.ok(await s.page.evaluate((wid) => document.activeElement === [...document.querySelectorAll(
        `#${wid} > ul > li.dl-subviewopen`)].find((li) => li.querySelector(':scope > a').textContent === 'Work')
        ?.querySelector(':scope > ul > li.dl-back > a'), id), "focus on the back entry of Work's level");
      assert.deepEqual(await branches(), before);
      await s.done();
    });

    test('a click outside the wrapper closes the menu, a second dlmenu call adds nothing', async () => {
      const s = await ctx.open(origin, page0);
      const id = await firstMenuId(s.page);
      const counts = await s.page.evaluate((wid) => {
        const sel = `#${wid} li.dl-back`;
        const before = document.querySelectorAll(sel).length;
        jQuery(`#${wid}`).dlmenu({ animationClasses: { classin: 'dl-animate-in', classout: 'dl-animate-out' } });
        // Another script's handlers on the same elements must survive the menu's work.
        window.pageClicks = 0;
        jQuery(document).on('click', () => { window.pageClicks += 1; });
        jQuery(`#${wid} .dl-trigger`).on('click', () => { window.pageClicks += 1; });
        return [before, document.querySelectorAll(sel).length];
      }, id);
      assert.equal(counts[0], counts[1]);
      await s.page.click('.dl-trigger');
      assert.ok(has(await menuState(s.page, id), 'dl-menuopen'));
      await s.page.mouse.click(900, 700);
      await settled(s.page, id);
      const st = await menuState(s.page, id);
      assert.ok(!has(st, 'dl-menuopen'));
      assert.equal(st.expanded, 'false');
      await s.page.click('.dl-trigger');
      await s.page.mouse.click(900, 700);
      // Four clicks reached the page's document handler, two its trigger handler.
      assert.equal(await s.page.evaluate(() => window.pageClicks), 6);
      await s.done();
    });

    test('a leaf link is followed and closes the menu', async () => {
      const s = await ctx.open(origin, page0);
      const id = await firstMenuId(s.page);
      await s.page.click('.dl-trigger');
      await settled(s.page, id);
      await s.page.click(`#${id} > ul > li > a:text-is("Blog")`);
      await settled(s.page, id);
      await s.page.click(`#${id} li.dl-subviewopen > ul > li > a:text-is("HTML")`);
      await settled(s.page, id);
      // "#" leaves the page where it is, so the menu's state can still be seen.
      await s.page.click(`#${id} li.dl-subviewopen > ul > li > a:text-is("Sub Menu 2")`);
      assert.match(s.page.url(), /#$/);
      await settled(s.page, id);
      const st = await menuState(s.page, id);
      assert.deepEqual(st.menu, ['dl-menu']);
      assert.equal(st.expanded, 'false');

      // A target is respected: the page opens in a new one.
      await s.page.click('.dl-trigger');
      await settled(s.page, id);
      const about = s.page.locator(`#${id} a:text-is("About")`);
      await about.evaluate((a) => { a.target = '_blank'; });
      const [popup] = await Promise.all([s.context.waitForEvent('page'), about.click()]);
      await popup.waitForLoadState();
      assert.match(popup.url(), /about\.html$/);
      await popup.close();
      assert.ok(!has(await menuState(s.page, id), 'dl-menuopen'));

      await about.evaluate((a) => a.removeAttribute('target'));
      await s.page.click('.dl-trigger');
      await settled(s.page, id);
      await Promise.all([s.page.waitForURL(/about\.html$/), about.click()]);
      await s.page.waitForFunction(() => window.jQuery && document.readyState === 'complete');
      await s.done();
    });

    for (const [name, rel, c] of styles) {
      test(`trigger, link and hover colours follow the style (${name})`, async () => {
        const s = await ctx.open(origin, rel);
        const id = await firstMenuId(s.page);
        const colours = (sel) => s.page.locator(sel).evaluate((el) => {
          const cs = getComputedStyle(el);
          return [cs.color, cs.backgroundColor];
        });
        await s.page.mouse.move(1000, 700);
        assert.equal((await colours('.dl-trigger'))[1], rgb(c.background));
        await s.page.hover('.dl-trigger');
        assert.equal((await colours('.dl-trigger'))[1], rgb(c['background-hover']));
        await s.page.click('.dl-trigger');
        await settled(s.page, id);
        const link = `#${id} > ul > li > a:text-is("Work")`;
        assert.equal((await colours(`#${id} > ul`))[1], rgb(c.background));
        assert.deepEqual(await colours(link), [rgb(c.text), 'rgba(0, 0, 0, 0)']);
        await s.page.hover(link);
        assert.deepEqual(await colours(link), [rgb(c['text-hover']), rgb(c['background-hover'])]);
        await s.done();
      });
    }

    test('on a touch screen one tap opens the menu and one tap opens a level', async () => {
      const s = await ctx.open(origin, page0, { hasTouch: true, isMobile: true, viewport: { width: 400, height: 700 } });
      const id = await firstMenuId(s.page);
      assert.match(await s.page.evaluate(() => document.documentElement.className), /(^|\s)touch(\s|$)/);
      await s.page.tap('.dl-trigger');
      await settled(s.page, id);
      assert.ok(has(await menuState(s.page, id), 'dl-menuopen'));
      await s.page.tap(`#${id} > ul > li > a:text-is("Work")`);
      await settled(s.page, id);
      const st = await menuState(s.page, id);
      assert.equal(st.openItem, 'Work');
      assert.deepEqual(st.entries, ['back', 'Web Design', 'Typography', 'Applications']);
      assert.ok(has(st, 'dl-menuopen'));
      await s.done();
    });
  });
}
