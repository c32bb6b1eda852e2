// The other published sites: breakpoints, a linked local file, two menus on one
// page, pages written right to left, texts and addresses as typed, a newer jQuery,
// and html-validate on every published page.
import assert from 'node:assert/strict';
import fs from 'node:fs';
import path from 'node:path';
import { describe, test } from 'node:test';
import { HtmlValidate } from 'html-validate';
import { firstMenuId, has, menuState, origins, repoRoot, settled, useBrowser } from './harness.mjs';

const ctx = useBrowser();
const { sites } = ctx;

const rgb = (hex) => `rgb(${[0, 2, 4].map((i) => parseInt(hex.slice(i, i + 2), 16)).join(', ')})`;

// Starts a level change in the menu and reports the animations it set going: the menu list's
// and the copy's keyframes names and first transforms.
const levelChange = (page, id, selector) => page.evaluate(([wid, sel]) => {
  const w = document.getElementById(wid);
  w.querySelector(sel).click();
  const first = (el) => el.getAnimations().map((a) => [a.animationName, a.effect.getKeyframes()[0].transform]);
  return { menu: first(w.querySelector(':scope > ul.dl-menu')), copy: first(w.querySelector(':scope > ul.dl-submenu')) };
}, [id, selector]);

const fontSize = (page) => page.evaluate(() => getComputedStyle(document.querySelector('.dl-menuwrapper')).fontSize);

for (const origin of origins) {
  describe(`published sites over ${origin}`, { concurrency: true }, () => {
    test('each breakpoint\'s font size applies up to its width', async () => {
      const { dir, page, sizes } = sites.styled;
      const s = await ctx.open(origin, path.join(dir, page));
      for (const [width, size] of sizes) {
        await s.page.setViewportSize({ width, height: 600 });
        assert.equal(await fontSize(s.page), size, `font size at ${width} pixels`);
      }
      await s.done();
    });

    test('a linked local file is copied and its menu link opens it', async () => {
      const { dir, page, file } = sites.links;
      assert.equal(fs.readFileSync(path.join(sites.root, dir, file.path), 'utf8'), file.content);
      const s = await ctx.open(origin, path.join(dir, page));
      const id = await firstMenuId(s.page);
      const link = s.page.locator(`#${id} > ul > li > a:text-is("${file.text}")`);
      assert.equal(await link.getAttribute('href'), file.href);
      await s.page.click('.dl-trigger');
      await settled(s.page, id);
      await Promise.all([s.page.waitForURL((u) => u.pathname.endsWith(`/${file.path}`)), link.click()]);
      assert.equal((await s.page.textContent('body')).trim(), file.content.trim());
      await s.done();
    });

    test('two menus on one page work independently; opening one closes the other', { skip: !sites.two && 'no site with two menus' }, async () => {
      const s = await ctx.open(origin, path.join(sites.two.dir, sites.two.page));
      const [a, b] = await s.page.evaluate(() => [...document.querySelectorAll('.dl-menuwrapper')].map((w) => w.id));
      assert.ok(a && b && a !== b, 'two wrappers with ids of their own');
      await s.page.click(`#${a} .dl-trigger`);
      await settled(s.page, a);
      await s.page.click(`#${a} > ul > li > a:text-is("Blog")`);
      await settled(s.page, a);
      // A's open list stands above B's trigger; the keyboard still reaches it.
      await s.page.focus(`#${b} .dl-trigger`);
      await s.page.keyboard.press('Enter');
      await settled(s.page, b);
      await settled(s.page, a);
      let A = await menuState(s.page, a);
      let B = await menuState(s.page, b);
      assert.ok(!has(A, 'dl-menuopen') && has(B, 'dl-menuopen'));
      assert.deepEqual(A.menu, ['dl-menu'], 'the closed one is back at its top level');
      assert.equal(B.openItem, null);

      await s.page.click(`#${b} > ul > li > a:text-is("Work")`);
      await settled(s.page, b);
      B = await menuState(s.page, b);
      assert.equal(B.openItem, 'Work');
      A = await menuState(s.page, a);
      assert.equal(A.openItem, null);
      assert.equal(await s.page.locator(`#${a} li.dl-back`).count(), 9, 'one back entry per level');

      // Still so when a page script keeps the click from reaching the document.
      // A script's click moves no focus either.
      await s.page.evaluate((wid) => {
        const t = document.querySelector(`#${wid} .dl-trigger`);
        jQuery(t).on('click', (e) => e.stopPropagation());
        t.click();
      }, a);
      await settled(s.page, a);
      await settled(s.page, b);
      assert.ok(has(await menuState(s.page, a), 'dl-menuopen'));
      assert.ok(!has(await menuState(s.page, b), 'dl-menuopen'));
      await s.done();
    });

    test('two menus keep their own colours and effects, and an open one is not covered', async () => {
      const s = await ctx.open(origin, path.join(sites.two.dir, sites.two.page));
      const ids = await s.page.evaluate(() => [...document.querySelectorAll('.dl-menuwrapper')].map((w) => w.id));
      const colours = await s.page.evaluate((all) => all.map((wid) => [
        getComputedStyle(document.querySelector(`#${wid} .dl-trigger`)).backgroundColor,
        getComputedStyle(document.querySelector(`#${wid} > ul.dl-menu`)).backgroundColor]), ids);
      assert.deepEqual(colours, sites.two.colours.map((c) => [rgb(c), rgb(c)]));

      // Effect 1 turns the list as it sinks, effect 4 moves it straight back.
      const signature = ['rotateY', 'translateZ(-300px)'];
      for (const [k, id] of ids.entries()) {
        await s.page.click(`#${id} .dl-trigger`);
        await settled(s.page, id);
        // Every shown entry of the open menu is what a tap there reaches.
        const covered = await s.page.evaluate((wid) => [...document.querySelectorAll(`#${wid} > ul.dl-menu > li > a`)]
          .filter((a) => {
            const r = a.getBoundingClientRect();
            return document.elementFromPoint(r.left + r.width / 2, r.top + r.height / 2) !== a;
          }).map((a) => a.textContent), id);
        assert.deepEqual(covered, [], `menu ${k + 1}`);
        const change = await levelChange(s.page, id, ':scope > ul > li:nth-child(2) > a');
        assert.equal(change.menu.length, 1);
        assert.equal(change.menu[0][0], `${id}-MenuAnimOut`);
        const steps = await s.page.evaluate((wid) => JSON.stringify(document.querySelector(`#${wid} > ul.dl-menu`)
          .getAnimations()[0].effect.getKeyframes().map((f) => f.transform)), id);
        assert.ok(steps.includes(signature[k]), `menu ${k + 1} runs effect ${sites.two.effects[k] + 1}: ${steps}`);
        await settled(s.page, id);
        await s.page.keyboard.press('Escape');
        await s.page.keyboard.press('Escape');
        await settled(s.page, id);
      }
      await s.done();
    });

    test('in a short window each open list ends at the window\'s bottom and scrolls', async () => {
      const s = await ctx.open(origin, path.join(sites.two.dir, sites.two.page), { viewport: { width: 500, height: 260 } });
      const ids = await s.page.evaluate(() => [...document.querySelectorAll('.dl-menuwrapper')].map((w) => w.id));
      // The page's own height, its text and margins, without the lists standing out of it.
      const [closed, natural] = await s.page.evaluate(() => [document.documentElement.scrollHeight,
        Math.ceil(document.body.getBoundingClientRect().bottom + parseFloat(getComputedStyle(document.body).marginBottom))]);
      assert.equal(closed, Math.max(natural, 260), 'a closed list does not lengthen the page');
      for (const id of ids) {
        await s.page.click(`#${id} .dl-trigger`);
        await settled(s.page, id);
        const box = await s.page.evaluate((wid) => {
          const m = document.querySelector(`#${wid} > ul.dl-menu`);
          const r = m.getBoundingClientRect();
          return { top: r.top, bottom: r.bottom, trigger: document.querySelector(`#${wid} .dl-trigger`).getBoundingClientRect().bottom,
            scrolls: m.scrollHeight > m.clientHeight, page: document.documentElement.scrollHeight };
        }, id);
        // The list is measured where it stands closed, 10 pixels lower.
        assert.ok(box.top >= box.trigger && box.bottom <= 260.5 && box.bottom >= 245 && box.scrolls, JSON.stringify(box));
        assert.equal(box.page, closed, 'nor does an open one');
        await s.page.keyboard.press('Escape');
        await settled(s.page, id);
      }
      await s.done();
    });

    test('a page written right to left mirrors its menus', async () => {
      const s = await ctx.open(origin, path.join(sites.rtl.dir, sites.rtl.page));
      const [a, b] = await s.page.evaluate(() => [...document.querySelectorAll('.dl-menuwrapper')].map((w) => w.id));
      assert.deepEqual(await s.page.evaluate(() => [document.documentElement.lang, document.documentElement.dir]),
        [sites.rtl.lang, 'rtl']);
      await s.page.click(`#${a} .dl-trigger`);
      await settled(s.page, a);
      const look = await s.page.evaluate((wid) => {
        const w = document.getElementById(wid);
        const t = w.querySelector('.dl-trigger').getBoundingClientRect();
        const link = w.querySelector(':scope > ul > li:nth-child(2) > a');
        const range = document.createRange();
        range.selectNodeContents(link);
        const text = range.getBoundingClientRect(), box = link.getBoundingClientRect();
        const arrow = getComputedStyle(link, '::after');
        return {
          trigger: [Math.round(window.innerWidth - t.right), Math.round(t.left)],
          text: [Math.round(box.right - text.right), Math.round(text.left - box.left)],
          arrow: [arrow.left, arrow.borderRightWidth, arrow.borderLeftWidth],
        };
      }, a);
      assert.ok(look.trigger[0] < look.trigger[1], `the trigger stands at the right: ${look.trigger}`);
      assert.equal(look.text[0], 20, 'the text ends at the right padding');
      assert.ok(look.text[1] > 100);
      assert.deepEqual(look.arrow, ['10px', '6px', '0px'], 'the arrow is at the left and points left');

      // The sub-level comes in from the left, and goes back there; the menu list sinks turning
      // the other way. With effect 2 the list leaves to the right.
      let change = await levelChange(s.page, a, ':scope > ul > li:nth-child(2) > a');
      assert.deepEqual(change.copy, [[`${a}-SubMenuAnimIn`, 'translateX(-50%)']]);
      await settled(s.page, a);
      assert.deepEqual((await menuState(s.page, a)).entries.slice(0, 2), [sites.rtl.backText, 'Design']);
      change = await levelChange(s.page, a, 'li.dl-subviewopen > ul > li.dl-back > a');
      assert.deepEqual(change.copy, [[`${a}-SubMenuAnimOut`, 'translateX(0%)']]);
      const out = await s.page.evaluate((wid) => document.querySelector(`#${wid} > ul.dl-submenu`).getAnimations()[0]
        .effect.getKeyframes().at(-1).transform, a);
      assert.equal(out, 'translateX(-50%)');
      await settled(s.page, a);
      await s.page.click(`#${b} .dl-trigger`, { force: true });
      await settled(s.page, b);
      await settled(s.page, a);
      change = await levelChange(s.page, b, ':scope > ul > li:nth-child(2) > a');
      const steps = await s.page.evaluate((wid) => document.querySelector(`#${wid} > ul.dl-menu`).getAnimations()[0]
        .effect.getKeyframes().at(-1).transform, b);
      assert.equal(steps, 'translateX(100%)');
      await settled(s.page, b);
      await s.done();
    });

    test('texts and addresses come out as typed', async () => {
      const { dir, page, typed } = sites.texts;
      const s = await ctx.open(origin, path.join(dir, page));
      const got = await s.page.evaluate(() => {
        const links = [...document.querySelectorAll('.dl-menuwrapper a')];
        return {
          texts: links.map((a) => a.textContent.replace(/\u00a0/g, ' ')),
          hrefs: links.map((a) => a.getAttribute('href')),
          targets: links.map((a) => a.getAttribute('target')),
          images: document.querySelectorAll('.dl-menuwrapper img').length,
          injected: 'injected' in window,
        };
      });
      assert.deepEqual(got.texts, [typed.emoji, 'Quoted', 'Targeted']);
      assert.deepEqual(got.hrefs, ['./index.html', typed.href, './index.html']);
      assert.deepEqual(got.targets, [null, null, typed.target]);
      assert.equal(got.images, 0);
      assert.equal(got.injected, false);
      await s.done();
    });

    test('the plug-in works with the newest jQuery too', { skip: origin === 'file' && 'requests of file pages cannot be rerouted' }, async () => {
      const pkg = path.join(repoRoot, 'node_modules', 'jquery-latest');
      const latest = path.join(pkg, 'dist', 'jquery.min.js');
      const context = await ctx.browser.newContext();
      await context.route(/jquery-1\.11\.1\.min\.js$/, (route) => route.fulfill({ path: latest, contentType: 'text/javascript' }));
      const page = await context.newPage();
      const errors = [];
      page.on('pageerror', (e) => errors.push(e.message));
      await page.goto(ctx.url(origin, path.join(sites.demo.dir, 'index.html')));
      const version = await page.evaluate(() => jQuery.fn.jquery);
      assert.equal(version, JSON.parse(fs.readFileSync(path.join(pkg, 'package.json'), 'utf8')).version);
      const id = await firstMenuId(page);
      await page.click('.dl-trigger');
      await settled(page, id);
      await page.click(`#${id} > ul > li > a:text-is("Blog")`);
      await settled(page, id);
      assert.deepEqual((await menuState(page, id)).entries, ['back', 'Design', 'HTML', 'CSS', 'JavaScript']);
      await page.click(`#${id} li.dl-subviewopen > ul > li.dl-back`);
      await settled(page, id);
      await page.keyboard.press('Escape');
      await settled(page, id);
      assert.deepEqual((await menuState(page, id)).menu, ['dl-menu']);
      assert.deepEqual(errors, []);
      await context.close();
    });
  });
}

describe('html-validate', () => {
  // The markup, script tags and stylesheet are fixed texts of the module; these
  // rules object to what they must say.
  const validator = new HtmlValidate({
    extends: ['html-validate:recommended'],
    rules: {
      'no-implicit-button-type': 'off', // the trigger is written as <button class="dl-trigger">
      'script-type': 'off', // the script tags carry type="text/javascript"
    },
  });
  const pages = [];
  const walk = (dir) => {
    for (const e of fs.readdirSync(dir, { withFileTypes: true })) {
      if (e.name.startsWith('.')) continue;
      const p = path.join(dir, e.name);
      if (e.isDirectory()) walk(p);
      else if (e.name.endsWith('.html')) pages.push(p);
    }
  };
  walk(sites.root);
  test('every published page is valid', async () => {
    assert.ok(pages.length >= 5, `pages found: ${pages.length}`);
    const problems = [];
    for (const p of pages) {
      const report = await validator.validateFile(p);
      for (const r of report.results) {
        for (const m of r.messages) problems.push(`${path.relative(sites.root, p)}:${m.line}:${m.column} ${m.ruleId} ${m.message}`);
      }
    }
    assert.deepEqual(problems, []);
  });
});
