// Serves the browser page's static folder on 127.0.0.1 with the headers its
// threads need: the page must be cross-origin isolated (Cross-Origin-Opener-
// Policy same-origin and Cross-Origin-Embedder-Policy require-corp), or the
// browser gives it no shared memory. Used by scripts/web and by the page's
// browser test; a web host must send the same two headers.
//
//   node scripts/page-server.mjs --root FOLDER [--port N]
import { createServer } from 'node:http';
import { readFile } from 'node:fs/promises';
import path from 'node:path';
import { fileURLToPath } from 'node:url';

const contentTypes = {
  '.html': 'text/html; charset=utf-8',
  '.css': 'text/css; charset=utf-8',
  '.js': 'text/javascript; charset=utf-8',
  '.wasm': 'application/wasm',
  '.png': 'image/png',
};

export const isolationHeaders = {
  'Cross-Origin-Opener-Policy': 'same-origin',
  'Cross-Origin-Embedder-Policy': 'require-corp',
};

// Starts serving `root`; resolves to the server once it listens (port 0
// takes a free port: server.address().port).
export function servePage(root, port) {
  const folder = path.resolve(root);
  const server = createServer(async (request, response) => {
    const headers = { ...isolationHeaders, 'Cache-Control': 'no-cache' };
    let name;
    try {
      name = decodeURIComponent(new URL(request.url, 'http://127.0.0.1').pathname);
    } catch {
      response.writeHead(400, headers).end('bad address');
      return;
    }
    if (name.endsWith('/')) name += 'index.html';
    // Only files inside the folder: the resolved path must stay under it.
    const file = path.resolve(folder, '.' + name);
    const type = contentTypes[path.extname(file)];
    if (!file.startsWith(folder + path.sep) || type === undefined ||
        (request.method !== 'GET' && request.method !== 'HEAD')) {
      response.writeHead(404, headers).end('not found');
      return;
    }
    try {
      const body = await readFile(file);
      response.writeHead(200, { ...headers, 'Content-Type': type });
      response.end(request.method === 'HEAD' ? undefined : body);
    } catch {
      response.writeHead(404, headers).end('not found');
    }
  });
  return new Promise((resolve, reject) => {
    server.once('error', reject);
    server.listen(port, '127.0.0.1', () => resolve(server));
  });
}

if (process.argv[1] === fileURLToPath(import.meta.url)) {
  const args = process.argv.slice(2);
  let root = null;
  let port = 8612;
  for (let i = 0; i < args.length; i += 1) {
    if (args[i] === '--root' && i + 1 < args.length) {
      root = args[++i];
    } else if (args[i] === '--port' && i + 1 < args.length && /^\d{1,5}$/.test(args[i + 1]) &&
               Number(args[i + 1]) <= 65535) {
      port = Number(args[++i]);
    } else {
      console.error(`page-server: unknown or incomplete argument '${args[i]}': use --root FOLDER [--port N]`);
      process.exit(2);
    }
  }
  if (root === null) {
    console.error('page-server: --root FOLDER is needed');
    process.exit(2);
  }
  servePage(root, port).then((server) => {
    console.log(`Kelvo's page: http://127.0.0.1:${server.address().port}/`);
  }, (error) => {
    console.error(`page-server: cannot listen on 127.0.0.1:${port}: ${error.message}`);
    process.exit(1);
  });
}
