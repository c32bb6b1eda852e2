// Each of the five effects carries a level change through, forward and back: the
// menu list's own animation runs and its end completes the change.
import assert from 'node:assert/strict';
import path from 'node:path';
import { describe, test } from 'node:test';
import { firstMenuId, menuState, origins, settled, useBrowser } from './harness.mjs';

const ctx = useBrowser();

// Clicks the link and reports, in the same task, what the click set up.
function clickAndLook(page, id, selector) {
  return page.evaluate(([wid, sel]) => {
    const w = document.getElementById(wid);
    w.querySelector(sel).click();
    const copy = w.querySelector(':scope > ul.dl-submenu');
    return {
      menu: w.querySelector(':scope > ul.dl-menu').className,
      copy: copy ? copy.className : null,
      copyAfterMenu: !!copy && copy.previousElementSibling === w.querySelector(':scope > ul.dl-menu'),
    };
  }, [id, selector]);
}

for (const origin of origins) {
  describe(`effects over ${origin}`, { concurrency: true }, () => {
    for (const effect of ctx.sites.effects) {
      test(`effect ${effect.index + 1} completes a level change both ways`, async () => {
        const s = await ctx.open(origin, path.join(effect.dir, effect.page));
        const id = await firstMenuId(s.page);
        // Through jQuery, un-namespaced: the plug-in must leave this handler alone.
        await s.page.evaluate((wid) => {
          window.menuAnimations = [];
          jQuery(`#${wid} > ul.dl-menu`).on('animationend',
            (e) => window.menuAnimations.push(e.originalEvent.animationName));
        }, id);
        await s.page.click('.dl-trigger');
        await settled(s.page, id);

        const fwd = await clickAndLook(s.page, id, ':scope > ul > li:nth-child(2) > a');
        assert.match(fwd.menu, /\bdl-animate-out\b/);
        assert.match(fwd.copy, /\bdl-submenu\b.*\bdl-animate-in\b/);
        assert.ok(fwd.copyAfterMenu, 'the copy stands right after the menu list');
        await settled(s.page, id);
        let st = await menuState(s.page, id);
        assert.ok(st.menu.includes('dl-subview'), st.menu.join(' '));
        assert.equal(st.copies, 0);
        assert.equal(st.openItem, 'Blog');

        const back = await clickAndLook(s.page, id, 'li.dl-subviewopen > ul > li.dl-back > a');
        assert.match(back.menu, /\bdl-animate-in\b/);
        assert.match(back.copy, /\bdl-animate-out\b/);
        await settled(s.page, id);
        st = await menuState(s.page, id);
        assert.deepEqual(st.menu, ['dl-menu', 'dl-menuopen']);
        assert.equal(st.copies, 0);

        // The host names each menu's keyframes after the menu.
        assert.deepEqual(await s.page.evaluate(() => window.menuAnimations), [`${id}-MenuAnimOut`, `${id}-MenuAnimIn`]);
        await s.done();
      });
    }
  });
}
