// The other published sites: breakpoints, a linked local file, two menus on one
// page, a newer jQuery, and html-validate on every published page.
import assert from 'node:assert/strict';
import fs from 'node:fs';
import path from 'node:path';
import { describe, test } from 'node:test';
import { HtmlValidate } from 'html-validate';
import { firstMenuId, has, menuState, origins, repoRoot, settled, useBrowser } from './harness.mjs';

const ctx = useBrowser();
const { sites } = ctx;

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
      await s.page.click(`#${b} .dl-trigger`);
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
