// A small static file server for the browser tests: loopback only, a random
// port, GET and HEAD only, nothing outside its root, and it shuts itself down
// after a while in case a test run forgets it.
import fs from 'node:fs';
import http from 'node:http';
import path from 'node:path';
import { fileURLToPath } from 'node:url';

const types = {
  '.html': 'text/html; charset=utf-8',
  '.js': 'text/javascript; charset=utf-8',
  '.css': 'text/css; charset=utf-8',
  '.txt': 'text/plain; charset=utf-8',
  '.json': 'application/json',
  '.png': 'image/png',
  '.map': 'application/json',
};

export function startServer(root, { lifetimeMs = 5 * 60 * 1000, maxRequests = 20000 } = {}) {
  const base = fs.realpathSync(root);
  let served = 0;
  const server = http.createServer((req, res) => {
    served += 1;
    if (served > maxRequests) {
      res.writeHead(503).end();
      stop();
      return;
    }
    if (req.method !== 'GET' && req.method !== 'HEAD') {
      res.writeHead(405, { Allow: 'GET, HEAD' }).end();
      return;
    }
    let rel;
    try {
      rel = decodeURIComponent(new URL(req.url, 'http://127.0.0.1').pathname);
    } catch {
      res.writeHead(400).end();
      return;
    }
    let file = path.join(base, path.normalize(rel));
    try {
      if (fs.statSync(file).isDirectory()) file = path.join(file, 'index.html');
      file = fs.realpathSync(file);
    } catch {
      res.writeHead(404).end();
      return;
    }
    if (file !== base && !file.startsWith(base + path.sep)) {
      res.writeHead(403).end();
      return;
    }
    const type = types[path.extname(file).toLowerCase()] || 'application/octet-stream';
    res.writeHead(200, { 'Content-Type': type, 'Cache-Control': 'no-store' });
    if (req.method === 'HEAD') res.end();
    else fs.createReadStream(file).pipe(res);
  });

  const timer = setTimeout(() => stop(), lifetimeMs);
  timer.unref();
  function stop() {
    clearTimeout(timer);
    return new Promise((resolve) => {
      server.close(() => resolve());
      server.closeAllConnections();
    });
  }

  return new Promise((resolve, reject) => {
    server.once('error', reject);
    server.listen(0, '127.0.0.1', () => {
      server.unref();
      const { port } = server.address();
      resolve({ url: `http://127.0.0.1:${port}`, close: stop });
    });
  });
}

// By hand: node tests/e2e/server.mjs DIR  (serves for at most five minutes)
if (process.argv[1] && fileURLToPath(import.meta.url) === path.resolve(process.argv[1])) {
  const root = process.argv[2] || '.';
  const { url, close } = await startServer(root);
  console.log(`serving ${path.resolve(root)} at ${url}/`);
  const keepAlive = setInterval(() => {}, 1000);
  const end = () => { clearInterval(keepAlive); close(); };
  process.on('SIGINT', end);
  setTimeout(end, 5 * 60 * 1000).unref();
}
