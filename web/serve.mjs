// Serves the built page (build/web/page) over plain HTTP, the gzip copy of a file to browsers that
// take it. Prints the address once listening. Only files inside the page folder are served.
// Usage: node web/serve.mjs [--dir D] [--host H] [--port P]   (port 0: any free port)
import { createServer } from 'node:http';
import { stat, readFile } from 'node:fs/promises';
import { join, normalize, extname, resolve, sep } from 'node:path';
import { parseArgs } from 'node:util';

const { values } = parseArgs({
  options: {
    dir: { type: 'string', default: 'build/web/page' },
    host: { type: 'string', default: '127.0.0.1' },
    port: { type: 'string', default: '8080' },
  },
});
const root = resolve(values.dir);
const types = {
  '.html': 'text/html; charset=utf-8',
  '.js': 'text/javascript; charset=utf-8',
  '.wasm': 'application/wasm',
  '.data': 'application/octet-stream',
};

async function file(path) {
  try {
    const s = await stat(path);
    return s.isFile() ? path : null;
  } catch {
    return null;
  }
}

const server = createServer(async (req, res) => {
  if (req.method !== 'GET' && req.method !== 'HEAD') {
    res.writeHead(405, { Allow: 'GET, HEAD' }).end();
    return;
  }
  let name;
  try {
    name = decodeURIComponent(new URL(req.url, 'http://page').pathname);
  } catch {
    res.writeHead(400).end('bad address\n');
    return;
  }
  if (name.endsWith('/')) name += 'index.html';
  const path = normalize(join(root, name));
  if (path !== root && !path.startsWith(root + sep)) {
    res.writeHead(404).end('not found\n');
    return;
  }
  const plain = await file(path);
  if (!plain || path.endsWith('.gz')) {
    res.writeHead(404, { 'Content-Type': 'text/plain' }).end('not found\n');
    return;
  }
  const gzip = /\bgzip\b/.test(req.headers['accept-encoding'] || '') ? await file(path + '.gz') : null;
  const body = await readFile(gzip || plain);
  const headers = {
    'Content-Type': types[extname(path)] || 'application/octet-stream',
    'Content-Length': body.length,
    'Cache-Control': 'no-cache',
    Vary: 'Accept-Encoding',
    // A page isolated from other origins gets the browser's fine clock (microseconds rather than
    // a tenth of a millisecond), which the game's own step timings read. Everything it loads is
    // its own, so nothing is turned away.
    'Cross-Origin-Opener-Policy': 'same-origin',
    'Cross-Origin-Embedder-Policy': 'require-corp',
  };
  if (gzip) headers['Content-Encoding'] = 'gzip';
  res.writeHead(200, headers);
  res.end(req.method === 'HEAD' ? undefined : body);
});

server.on('error', e => {
  console.error(`web/serve: cannot listen on ${values.host}:${values.port}: ${e.message}`);
  process.exit(1);
});
server.listen(Number(values.port), values.host, () => {
  const { port } = server.address();
  const host = values.host.includes(':') ? `[${values.host}]` : values.host;
  console.log(`rungs: serving http://${host}:${port}/ (Ctrl-C stops)`);
});
