// A small static file server for the built site: node tests/web/serve.mjs SITE_DIR [PORT]
// (port 0 picks a free one; HOST=0.0.0.0 in the environment serves other machines too). Serves
// each file with its type; prints the address when listening.
import {createServer} from 'node:http';
import {readFile} from 'node:fs/promises';
import {extname, join, normalize} from 'node:path';
import {pathToFileURL} from 'node:url';

const types = {
  '.html': 'text/html; charset=utf-8',
  '.js': 'text/javascript',
  '.mjs': 'text/javascript',
  '.wasm': 'application/wasm',
  '.data': 'application/octet-stream',
  '.webmanifest': 'application/manifest+json',
  '.json': 'application/json',
  '.png': 'image/png',
};

// Starts serving `dir` on `port`; resolves to the server once it listens.
export function serve(dir, port = 0, host = '127.0.0.1') {
  const server = createServer(async (req, res) => {
    const path = decodeURIComponent(new URL(req.url, 'http://x').pathname);
    const rel = normalize(path.endsWith('/') ? path + 'index.html' : path).replace(/^(\.\.[/\\])+/, '');
    try {
      const body = await readFile(join(dir, rel));
      res.writeHead(200, {'Content-Type': types[extname(rel)] || 'application/octet-stream',
                          'Cache-Control': 'no-cache'});
      res.end(body);
    } catch {
      res.writeHead(404, {'Content-Type': 'text/plain'});
      res.end('not found\n');
    }
  });
  return new Promise((resolve) => server.listen(port, host, () => resolve(server)));
}

if (process.argv[1] && import.meta.url === pathToFileURL(process.argv[1]).href) {
  const [dir, port] = process.argv.slice(2);
  if (!dir) {
    console.error('usage: node tests/web/serve.mjs SITE_DIR [PORT]');
    process.exit(2);
  }
  const server = await serve(dir, Number(port || 8000), process.env.HOST || '127.0.0.1');
  console.log(`serving ${dir} at http://localhost:${server.address().port}/`);
}
