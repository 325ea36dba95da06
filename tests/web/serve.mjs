// A static file server for the site on 127.0.0.1, on a free port: what any static host does,
// with the validators such a host gives (ETag, Last-Modified), so that a browser may keep and
// revalidate what it fetched, and gzip where the browser takes it. It counts the requests for each path that it answered with the
// file's bytes (`served`) and the bytes it sent (`sent`), for what a first visit downloads.
import { createServer } from "node:http";
import { readFile, stat } from "node:fs/promises";
import { extname, join, normalize } from "node:path";
import { gzipSync } from "node:zlib";

const types = {
  ".html": "text/html; charset=utf-8",
  ".js": "text/javascript",
  ".css": "text/css",
  ".wasm": "application/wasm",
  ".png": "image/png",
  ".svg": "image/svg+xml",
  ".webmanifest": "application/manifest+json",
};

export function serveSite(root) {
  const served = new Map();
  const sent = { bytes: 0 }; // the bytes of the answers' bodies, as sent (gzipped or not)
  const server = createServer(async (request, response) => {
    const path = normalize(decodeURIComponent(new URL(request.url, "http://x").pathname)).replace(/^(\.\.[/\\])+/, "");
    const file = join(root, path.endsWith("/") ? `${path}index.html` : path);
    try {
      const [body, info] = await Promise.all([readFile(file), stat(file)]);
      const tag = `"${info.size.toString(16)}-${Math.floor(info.mtimeMs).toString(16)}"`;
      const headers = {
        "Content-Type": types[extname(path)] || "application/octet-stream",
        ETag: tag,
        "Last-Modified": info.mtime.toUTCString(),
        "Cache-Control": "no-cache",
      };
      if (request.headers["if-none-match"] === tag) {
        response.writeHead(304, headers);
        response.end();
        return;
      }
      served.set(path, (served.get(path) || 0) + 1);
      // Compressed for a browser that takes it, as static hosts do (the figures' transfers).
      if (/\bgzip\b/.test(request.headers["accept-encoding"] || "") && !/[.]png$/.test(path)) {
        const packed = gzipSync(body);
        sent.bytes += packed.length;
        response.writeHead(200, { ...headers, "Content-Encoding": "gzip", Vary: "Accept-Encoding" });
        response.end(packed);
        return;
      }
      sent.bytes += body.length;
      response.writeHead(200, headers);
      response.end(body);
    } catch {
      response.writeHead(404);
      response.end("not found");
    }
  });
  return new Promise((resolve) => {
    server.listen(0, "127.0.0.1", () => {
      // Closed, it takes no request more: the connections kept alive go too.
      const close = () => {
        server.close();
        server.closeAllConnections();
      };
      resolve({ address: `http://127.0.0.1:${server.address().port}`, close, served, sent });
    });
  });
}
