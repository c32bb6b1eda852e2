// What the plug-in adds for keyboard and assistive technology, reduced motion,
// parents with an address of their own, and axe-core's verdict.
import assert from 'node:assert/strict';
import { createRequire } from 'node:module';
import path from 'node:path';
import { describe, test } from 'node:test';
import { firstMenuId, has, menuState, origins, settled, useBrowser } from './harness.mjs';

const require = createRequire(import.meta.url);
const axePath = require.resolve('axe-core/axe.min.js');
const ctx = useBrowser();
const demoPage = path.join(ctx.sites.demo.dir, 'index.html');
const links = ctx.sites.links;

const focused = (page) => page.evaluate(() => {
  const a = document.activeElement;
  return a ? `${a.tagName.toLowerCase()}:${a.textContent.replace(/\u00a0/g, ' ').trim()}` : null;
});

// Tab order from the trigger until focus leaves the wrapper.
async function tabOrder(page, id) {
  await page.focus(`#${id} .dl-trigger`);
  const seen = [];
  for (let i = 0; i < 40; i++) {
    await page.keyboard.press('Tab');
    const inside = await page.evaluate((wid) => document.getElementById(wid).contains(document.activeElement), id);
    if (!inside) break;
    seen.push(await focused(page));
  }
  return seen;
}

// Something to focus after the menu, whatever the page holds.
const addOutsideButton = (page) => page.evaluate(() => {
  const b = document.createElement('button');
  b.textContent = 'after';
  document.body.append(b);
});

for (const origin of origins) {
  // One page at a time: keyboard focus belongs to one page of the browser.
  describe(`keyboard and assistive technology over ${origin}`, () => {
    test('closed: trigger says collapsed, links out of the tab order and hidden', async () => {
      const s = await ctx.open(origin, demoPage);
      const id = await firstMenuId(s.page);
      await addOutsideButton(s.page);
      assert.equal((await menuState(s.page, id)).expanded, 'false');
      assert.deepEqual(await tabOrder(s.page, id), []);
      assert.equal((await s.page.locator(`#${id}`).ariaSnapshot()).trim(), '- button "Menu"');

      await s.page.click('.dl-trigger');
      await settled(s.page, id);
      assert.equal((await menuState(s.page, id)).expanded, 'true');
      const snap = await s.page.locator(`#${id}`).ariaSnapshot();
      assert.match(snap, /link "Blog"/);
      assert.doesNotMatch(snap, /Design|back/, 'levels not shown stay hidden');
      assert.deepEqual(await tabOrder(s.page, id), ['a:Home', 'a:Blog', 'a:Work', 'a:About']);
      await s.done();
    });

    test('keyboard: a level takes focus to back, back returns it; only the shown level is tabbable', async () => {
      const s = await ctx.open(origin, demoPage);
      const id = await firstMenuId(s.page);
      await addOutsideButton(s.page);
      await s.page.focus(`#${id} .dl-trigger`);
      await s.page.keyboard.press('Enter');
      await settled(s.page, id);
      await s.page.keyboard.press('Tab');
      await s.page.keyboard.press('Tab');
      assert.equal(await focused(s.page), 'a:Blog');
      await s.page.keyboard.press('Enter');
      await settled(s.page, id);
      assert.equal(await focused(s.page), 'a:back');
      await s.page.keyboard.press('Tab');
      await s.page.keyboard.press('Tab');
      assert.equal(await focused(s.page), 'a:HTML');
      await s.page.keyboard.press('Enter');
      await settled(s.page, id);
      assert.equal(await focused(s.page), 'a:back');
      await s.page.keyboard.press('Enter');
      await settled(s.page, id);
      assert.equal(await focused(s.page), 'a:HTML');
      assert.equal((await menuState(s.page, id)).openItem, 'Blog');
      // Tabbing on from the trigger leaves the wrapper at the end, which closes it.
      assert.deepEqual(await tabOrder(s.page, id), ['a:back', 'a:Design', 'a:HTML', 'a:CSS', 'a:JavaScript']);
      await s.done();
    });

    test('Escape closes and focuses the trigger; focus leaving the wrapper closes', async () => {
      const s = await ctx.open(origin, demoPage);
      const id = await firstMenuId(s.page);
      await addOutsideButton(s.page);
      await s.page.click('.dl-trigger');
      await settled(s.page, id);
      await s.page.focus(`#${id} > ul > li > a:text-is("Work")`);
      await s.page.keyboard.press('Escape');
      let st = await menuState(s.page, id);
      assert.ok(!has(st, 'dl-menuopen'));
      assert.equal(st.expanded, 'false');
      assert.equal(await focused(s.page), 'button:Menu');

      await settled(s.page, id);
      await s.page.keyboard.press('Enter');
      await settled(s.page, id);
      await s.page.focus(`#${id} > ul > li > a:text-is("About")`);
      await s.page.keyboard.press('Tab');
      assert.ok(await s.page.evaluate((wid) => !document.getElementById(wid).contains(document.activeElement), id));
      st = await menuState(s.page, id);
      assert.ok(!has(st, 'dl-menuopen'));
      await s.done();
    });

    test('with reduced motion opening and level changes complete at once', async () => {
      const s = await ctx.open(origin, demoPage, { reducedMotion: 'reduce' });
      const id = await firstMenuId(s.page);
      const steps = await s.page.evaluate((wid) => {
        const w = document.getElementById(wid);
        const menu = w.querySelector(':scope > ul.dl-menu');
        const look = () => [menu.className, w.querySelectorAll(':scope > ul.dl-submenu').length];
        w.querySelector('.dl-trigger').click();
        const opened = look();
        menu.querySelector(':scope > li:nth-child(3) > a').click();
        const level = look();
        menu.querySelector('li.dl-subviewopen > ul > li.dl-back').click();
        const back = look();
        return { opened, level, back };
      }, id);
      assert.deepEqual(steps.opened, ['dl-menu dl-menuopen', 0]);
      assert.deepEqual(steps.level, ['dl-menu dl-menuopen dl-subview', 0]);
      assert.deepEqual(steps.back, ['dl-menu dl-menuopen', 0]);
      await s.done();
    });

    test('a parent with an address of its own gets an entry after back that follows it', async () => {
      const s = await ctx.open(origin, path.join(links.dir, links.page));
      const id = await firstMenuId(s.page);
      await s.page.click('.dl-trigger');
      await settled(s.page, id);
      await s.page.click(`#${id} > ul > li > a:text-is("${links.parent.text}")`);
      await settled(s.page, id);
      const st = await menuState(s.page, id);
      assert.equal(st.openItem, links.parent.text);
      assert.deepEqual(st.entries.slice(0, 3), ['back', links.parent.text, 'Design']);
      const entry = s.page.locator(`#${id} li.dl-subviewopen > ul > li:nth-child(2) > a`);
      assert.equal(await entry.getAttribute('href'), links.parent.href);
      await Promise.all([s.page.waitForURL(/about\.html$/), entry.click()]);
      await s.done();
    });

    test('axe finds no violations closed, open and in a sub-level', async () => {
      const s = await ctx.open(origin, demoPage);
      const id = await firstMenuId(s.page);
      await s.page.addScriptTag({ path: axePath });
      const check = async (when) => {
        const violations = await s.page.evaluate(async () => (await window.axe.run(document, {
          resultTypes: ['violations'],
        })).violations.map((v) => `${v.id}: ${v.nodes.map((n) => n.target.join(' ')).join(', ')}`));
        assert.deepEqual(violations, [], `axe, menu ${when}`);
      };
      await check('closed');
      await s.page.click('.dl-trigger');
      await settled(s.page, id);
      await check('open');
      await s.page.click(`#${id} > ul > li > a:text-is("Work")`);
      await settled(s.page, id);
      await s.page.click(`#${id} li.dl-subviewopen > ul > li > a:text-is("Typography")`);
      await settled(s.page, id);
      await check('in a sub-level');
      await s.done();
    });
  });
}
