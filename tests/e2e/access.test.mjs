// What the plug-in and the host's page add for keyboard and assistive technology:
// tab order, arrow keys, ARIA state, the focus ring, reduced motion, parents with an
// address of their own, the page without JavaScript, and axe-core's verdict.
import assert from 'node:assert/strict';
import { createRequire } from 'node:module';
import path from 'node:path';
import { describe, test } from 'node:test';
import { firstMenuId, has, menuState, origins, settled, useBrowser } from './harness.mjs';

const require = createRequire(import.meta.url);
const axePath = require.resolve('axe-core/axe.min.js');
const ctx = useBrowser();
const demoPage = path.join(ctx.sites.demo.dir, 'index.html');
const { demo, links, rtl, two, styled } = ctx.sites;
const rtlPage = path.join(rtl.dir, rtl.page);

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

// Contrast of two computed colours, as WCAG reckons it.
const luminance = (css) => {
  const [r, g, b] = css.match(/\d+(\.\d+)?/g).slice(0, 3).map((v) => {
    const c = Number(v) / 255;
    return c <= 0.04045 ? c / 12.92 : ((c + 0.055) / 1.055) ** 2.4;
  });
  return 0.2126 * r + 0.7152 * g + 0.0722 * b;
};
const contrast = (a, b) => {
  const [x, y] = [luminance(a), luminance(b)].sort((p, q) => q - p);
  return (x + 0.05) / (y + 0.05);
};

// The keys, and after each the entry that has focus and the item whose level shows
// (null: the top level; 'closed': the menu closed).
const keySteps = (fwd, bwd) => [
  ['ArrowUp', 'button:Menu', null], // nothing above the trigger
  ['ArrowDown', 'a:Home', null],
  [fwd, 'a:Home', null], // a leaf has no level to open
  ['ArrowDown', 'a:Blog', null],
  ['End', 'a:About', null],
  ['ArrowDown', 'a:About', null],
  ['Home', 'a:Home', null],
  ['ArrowUp', 'a:Home', null],
  ['ArrowDown', 'a:Blog', null],
  [fwd, 'a:back', 'Blog'],
  ['ArrowDown', 'a:Design', 'Blog'],
  ['Enter', 'a:back', 'Design'],
  ['End', 'a:Sub Menu 3', 'Design'],
  [bwd, 'a:Design', 'Blog'],
  ['ArrowDown', 'a:HTML', 'Blog'],
  [fwd, 'a:back', 'HTML'],
  ['Escape', 'a:HTML', 'Blog'],
  ['Home', 'a:back', 'Blog'],
  [bwd, 'a:Blog', null],
  ['Escape', 'button:Menu', 'closed'],
  ['ArrowDown', 'button:Menu', 'closed'],
  ['Enter', 'button:Menu', null],
  ['End', 'a:About', null],
  ['Escape', 'button:Menu', 'closed'],
  ['Enter', 'button:Menu', null],
  ['Home', 'a:Home', null],
];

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

    for (const [name, rel, fwd, bwd] of [['left to right', demoPage, 'ArrowRight', 'ArrowLeft'],
      ['right to left', rtlPage, 'ArrowLeft', 'ArrowRight']]) {
      test(`arrow keys move through a level and in and out of levels (${name})`, async () => {
        const s = await ctx.open(origin, rel);
        const id = await firstMenuId(s.page);
        await s.page.focus(`#${id} .dl-trigger`);
        await s.page.keyboard.press('Enter');
        await settled(s.page, id);
        const seen = [];
        for (const [key] of keySteps(fwd, bwd)) {
          await s.page.keyboard.press(key);
          await settled(s.page, id);
          const st = await menuState(s.page, id);
          seen.push([key, await focused(s.page), has(st, 'dl-menuopen') ? st.openItem : 'closed']);
        }
        const want = keySteps(fwd, bwd).map(([key, f, open]) => [key, f, open]);
        if (rel === rtlPage) want.forEach((w) => { if (w[1] === 'a:back') w[1] = `a:${rtl.backText}`; });
        assert.deepEqual(seen, want);
        await s.done();
      });
    }

    test('ARIA: the trigger controls its list, each level says where it leads, the shown page is current', async () => {
      const aria = (page, id) => page.evaluate((wid) => {
        const w = document.getElementById(wid);
        const list = w.querySelector(':scope > ul.dl-menu');
        const text = (el) => el.textContent.replace(/\u00a0/g, ' ');
        const ids = [...document.querySelectorAll('[id]')].map((e) => e.id);
        return {
          controls: !!list.id && w.querySelector('.dl-trigger').getAttribute('aria-controls') === list.id,
          levels: [...list.querySelectorAll('ul.dl-submenu')].map((ul) => {
            const a = ul.parentElement.querySelector(':scope > a');
            return [text(a), a.getAttribute('aria-expanded'), !!ul.id && a.getAttribute('aria-controls') === ul.id,
              (ul.getAttribute('aria-label') || '').replace(/\u00a0/g, ' ')];
          }),
          current: [...w.querySelectorAll('[aria-current]')].map((a) => [text(a), a.getAttribute('aria-current'),
            a.parentElement.className]),
          uniqueIds: new Set(ids).size === ids.length,
        };
      }, id);
      const s = await ctx.open(origin, demoPage);
      const id = await firstMenuId(s.page);
      let got = await aria(s.page, id);
      assert.ok(got.controls && got.uniqueIds);
      assert.equal(got.levels.length, 9);
      for (const [t, expanded, controls, label] of got.levels) {
        assert.deepEqual([expanded, controls, label], ['false', true, t], t);
      }
      assert.deepEqual(got.current, [['Home', 'page', '']]);
      await s.page.click('.dl-trigger');
      await settled(s.page, id);
      await s.page.click(`#${id} > ul > li > a:text-is("Blog")`);
      await settled(s.page, id);
      await s.page.click(`#${id} li.dl-subviewopen > ul > li > a:text-is("CSS")`);
      await settled(s.page, id);
      got = await aria(s.page, id);
      assert.deepEqual(got.levels.filter((l) => l[1] === 'true').map((l) => l[0]), ['Blog', 'CSS']);
      assert.ok(got.uniqueIds);
      await s.done();

      // A parent's own address is current through its entry in the level, not the parent.
      for (const [rel, current] of [[path.join(demo.dir, 'about.html'), [['About', 'page', '']]],
        [path.join(demo.dir, 'contact.html'), []],
        [path.join(links.dir, 'about.html'), [[links.parent.text, 'page', 'dl-parentlink']]]]) {
        const p = await ctx.open(origin, rel);
        assert.deepEqual((await aria(p.page, await firstMenuId(p.page))).current, current, rel);
        await p.done();
      }
    });

    test('focus shows as a ring that stands out from the menu\'s background', async () => {
      for (const [rel, n] of [[demoPage, 0], [path.join(styled.dir, styled.page), 0], [path.join(two.dir, two.page), 1]]) {
        const s = await ctx.open(origin, rel);
        const id = await s.page.evaluate((k) => document.querySelectorAll('.dl-menuwrapper')[k].id, n);
        const ring = () => s.page.evaluate((wid) => {
          const el = document.activeElement;
          const cs = getComputedStyle(el);
          return {
            on: el.closest('.dl-menuwrapper')?.id === wid ? el.tagName : null,
            outline: [cs.outlineStyle, parseFloat(cs.outlineWidth), cs.outlineColor],
            shadow: cs.boxShadow,
            background: getComputedStyle(document.querySelector(`#${wid} > ul.dl-menu`)).backgroundColor,
          };
        }, id);
        const check = (r, what) => {
          assert.equal(r.outline[0], 'solid', `${rel} ${what}`);
          assert.ok(r.outline[1] >= 2, `${rel} ${what}`);
          const shadow = r.shadow.match(/rgba?\([^)]*\)/)[0];
          const best = Math.max(contrast(r.outline[2], r.background), contrast(shadow, r.background));
          assert.ok(best >= 3, `${rel} ${what}: ${best.toFixed(2)} against ${r.background}`);
        };
        // From the start of the page every trigger before this one takes one Tab.
        for (let k = 0; k <= n; k++) await s.page.keyboard.press('Tab');
        await s.page.keyboard.press('Enter');
        await settled(s.page, id);
        const onTrigger = await ring();
        assert.equal(onTrigger.on, 'BUTTON', rel);
        check(onTrigger, 'trigger');
        await s.page.keyboard.press('ArrowDown');
        const onLink = await ring();
        assert.equal(onLink.on, 'A', rel);
        check(onLink, 'link');
        await s.done();
      }
    });

    // Each case: the page, then which menu (by order on the page) to walk.
    const axeCases = [
      ['one menu', demoPage, 0],
      ['two menus, the second walked', path.join(two.dir, two.page), 1],
      ['right to left', rtlPage, 0],
    ];
    for (const [name, rel, n] of axeCases) {
      test(`axe finds no violations closed, open and in a sub-level (${name})`, async () => {
        const s = await ctx.open(origin, rel);
        const id = await s.page.evaluate((k) => document.querySelectorAll('.dl-menuwrapper')[k].id, n);
        await s.page.addScriptTag({ path: axePath });
        const check = async (when) => {
          const violations = await s.page.evaluate(async () => (await window.axe.run(document, {
            resultTypes: ['violations'],
          })).violations.map((v) => `${v.id}: ${v.nodes.map((x) => x.target.join(' ')).join(', ')}`));
          assert.deepEqual(violations, [], `axe, menu ${when}`);
        };
        await check('closed');
        await s.page.click(`#${id} .dl-trigger`);
        await settled(s.page, id);
        await check('open');
        await s.page.click(`#${id} > ul > li > a:text-is("Work")`);
        await settled(s.page, id);
        await s.page.click(`#${id} li.dl-subviewopen > ul > li > a:text-is("Typography")`);
        await settled(s.page, id);
        await check('in a sub-level');
        await s.done();
      });
    }

    test('without JavaScript every level is a list of visible links, each reached by Tab', async () => {
      const context = await ctx.browser.newContext({ javaScriptEnabled: false, viewport: { width: 375, height: 667 } });
      const page = await context.newPage();
      await page.goto(ctx.url(origin, demoPage));
      const got = await page.evaluate(() => {
        const links = [...document.querySelectorAll('.dl-menuwrapper a')];
        const shown = (a) => {
          const r = a.getBoundingClientRect();
          let el = a, seen = true;
          for (; el; el = el.parentElement) {
            const cs = getComputedStyle(el);
            seen = seen && cs.opacity === '1' && cs.visibility === 'visible' && cs.display !== 'none';
          }
          return seen && r.width > 0 && r.height > 0 && r.left >= 0 && r.right <= window.innerWidth;
        };
        return {
          root: document.documentElement.className,
          texts: links.map((a) => a.textContent.replace(/\u00a0/g, ' ')),
          hidden: links.filter((a) => !shown(a)).map((a) => a.textContent),
          // Nothing covers a link where one would tap it.
          covered: links.filter((a) => {
            const r = a.getBoundingClientRect();
            window.scrollTo(0, r.top + window.scrollY - 100);
            const q = a.getBoundingClientRect();
            return document.elementFromPoint(q.left + 5, q.top + q.height / 2) !== a;
          }).map((a) => a.textContent),
          wide: document.documentElement.scrollWidth - window.innerWidth,
        };
      });
      assert.equal(got.root, 'no-js');
      assert.equal(got.texts.length, 32, 'the default menu has 32 items');
      assert.deepEqual(got.hidden, []);
      assert.deepEqual(got.covered, []);
      assert.equal(got.wide, 0);
      await page.evaluate(() => window.scrollTo(0, 0));
      const order = [];
      await page.focus('.dl-trigger');
      for (let i = 0; i < got.texts.length; i++) {
        await page.keyboard.press('Tab');
        order.push(await focused(page));
      }
      assert.deepEqual(order, got.texts.map((t) => `a:${t}`));
      await context.close();
    });
  });
}
