// Shared set-up of the browser tests: Debian's Chromium through playwright-core,
// the sites under test (the folder TIERDROP_E2E_SITES, written by make-sites.mjs)
// served from the loopback server and opened from file://, and pages that record
// every console error.
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import fs from 'node:fs';
import path from 'node:path';
import { after, before } from 'node:test';
import { pathToFileURL } from 'node:url';
import { chromium } from 'playwright-core';
import { startServer } from './server.mjs';

export function chromiumPath() {
  if (process.env.CHROMIUM) return process.env.CHROMIUM;
  try {
    return execFileSync('sh', ['-c', 'command -v chromium'], { encoding: 'utf8' }).trim();
  } catch {
    return '/usr/bin/chromium';
  }
}

export async function launchBrowser() {
  const args = ['--disable-gpu', '--disable-quic', '--no-first-run', '--disable-background-networking',
    '--disable-component-update', '--disable-sync'];
  if (process.getuid && process.getuid() === 0) args.push('--no-sandbox');
  // playwright gives every launch a fresh temporary --user-data-dir of its own.
  return chromium.launch({ executablePath: chromiumPath(), headless: true, args });
}

let manifestCache = null;
export function manifest() {
  if (manifestCache) return manifestCache;
  const dir = process.env.TIERDROP_E2E_SITES;
  if (!dir) {
    throw new Error('TIERDROP_E2E_SITES is not set: run tests/e2e/run.sh PATH-TO-TIERDROP-HOST, '
      + 'or publish the sites with node tests/e2e/make-sites.mjs HOST DIR first');
  }
  manifestCache = JSON.parse(fs.readFileSync(path.join(dir, 'sites.json'), 'utf8'));
  manifestCache.root = dir;
  return manifestCache;
}

export const repoRoot = path.resolve(import.meta.dirname, '..', '..');

export const origins = (process.env.TIERDROP_E2E_ORIGINS || 'http,file').split(',').filter(Boolean);

// Registers before/after hooks of the calling test file; returns a live context
// object whose fields are filled in once the hooks have run.
export function useBrowser() {
  const ctx = { browser: null, server: null, sites: manifest() };
  before(async () => {
    ctx.browser = await launchBrowser();
    ctx.server = await startServer(ctx.sites.root);
  });
  after(async () => {
    await ctx.browser?.close();
    await ctx.server?.close();
  });
  ctx.url = (origin, rel) => {
    if (origin === 'file') return pathToFileURL(path.join(ctx.sites.root, rel)).href;
    return `${ctx.server.url}/${rel.split(path.sep).map(encodeURIComponent).join('/')}`;
  };
  // A fresh context and page; errors collects console errors and uncaught exceptions.
  ctx.open = async (origin, rel, options = {}) => {
    const context = await ctx.browser.newContext({ viewport: { width: 1024, height: 768 }, ...options });
    const page = await context.newPage();
    const errors = [];
    page.on('console', (m) => {
      // The browser asks for a site icon on its own; the sites have none.
      if (m.type() === 'error' && !/\/favicon\.ico$/.test(m.location().url)) errors.push(`console: ${m.text()}`);
    });
    page.on('pageerror', (e) => errors.push(`page: ${e.message}`));
    await page.goto(ctx.url(origin, rel));
    await page.waitForFunction(() => window.jQuery && document.readyState === 'complete');
    return {
      page, context, errors,
      async done() {
        assert.deepEqual(errors, [], 'no console errors');
        await context.close();
      },
    };
  };
  return ctx;
}

// The state of one menu as the tests look at it.
export function menuState(page, id) {
  return page.evaluate((wid) => {
    const w = document.getElementById(wid);
    const menu = w.querySelector(':scope > ul.dl-menu');
    const open = w.querySelector('li.dl-subviewopen');
    const level = open ? open.querySelector(':scope > ul.dl-submenu') : menu;
    const visible = (el) => !!el && el.getClientRects().length > 0;
    const text = (a) => a.textContent.replace(/\u00a0/g, ' ');
    return {
      trigger: w.querySelector('.dl-trigger').className,
      expanded: w.querySelector('.dl-trigger').getAttribute('aria-expanded'),
      menu: menu.className.split(/\s+/).filter(Boolean).sort(),
      copies: w.querySelectorAll(':scope > ul.dl-submenu').length,
      openItem: open ? text(open.querySelector(':scope > a')) : null,
      entries: [...level.children].filter(visible).map((li) => text(li.querySelector(':scope > a'))),
    };
  }, id);
}

export const has = (state, cls) => state.menu.includes(cls);

// Waits until the menu has finished its open/close transition and any level change.
export function settled(page, id) {
  return page.waitForFunction((wid) => {
    const w = document.getElementById(wid);
    const m = w.querySelector(':scope > ul.dl-menu');
    return !/\bdl-(menu-toggle|animate-in|animate-out)\b/.test(m.className)
      && !w.querySelector(':scope > ul.dl-submenu');
  }, id);
}

export const firstMenuId = (page) => page.evaluate(() => document.querySelector('.dl-menuwrapper').id);
