#!/usr/bin/env python3
"""Serves the web build's page on 127.0.0.1: only the page's own files, the compressed copy of a
file to a browser that takes gzip, no caching between builds. The game runs on one thread, so the
page needs no cross-origin isolation headers.

    tools/web/serve.py DIR [PORT]     (PORT 0: any free port; the first line printed names it)
"""
import http.server
import os
import sys

FILES = {
    "/": ("index.html", "text/html; charset=utf-8"),
    "/index.html": ("index.html", "text/html; charset=utf-8"),
    "/page.js": ("page.js", "text/javascript; charset=utf-8"),
    "/gloam.js": ("gloam.js", "text/javascript; charset=utf-8"),
    "/gloam.wasm": ("gloam.wasm", "application/wasm"),
    "/gloam.data.js": ("gloam.data.js", "text/javascript; charset=utf-8"),
    "/gloam.data": ("gloam.data", "application/octet-stream"),
}


def handler(root):
    class Handler(http.server.BaseHTTPRequestHandler):
        def send_file(self, body):
            entry = FILES.get(self.path.split("?", 1)[0])
            if not entry:
                self.send_error(404)
                return
            name, kind = entry
            path = os.path.join(root, name)
            gz = path + ".gz"
            packed = "gzip" in self.headers.get("Accept-Encoding", "") and os.path.exists(gz)
            try:
                with open(gz if packed else path, "rb") as f:
                    data = f.read()
            except OSError:
                self.send_error(404)
                return
            self.send_response(200)
            self.send_header("Content-Type", kind)
            if packed:
                self.send_header("Content-Encoding", "gzip")
            self.send_header("Content-Length", str(len(data)))
            self.send_header("Cache-Control", "no-cache")
            self.send_header("X-Content-Type-Options", "nosniff")
            self.end_headers()
            if body:
                self.wfile.write(data)

        def do_GET(self):
            self.send_file(True)

        def do_HEAD(self):
            self.send_file(False)

        def log_message(self, fmt, *args):
            pass

    return Handler


def main():
    if len(sys.argv) < 2:
        sys.exit(__doc__)
    root = sys.argv[1]
    port = int(sys.argv[2]) if len(sys.argv) > 2 else 8017
    server = http.server.ThreadingHTTPServer(("127.0.0.1", port), handler(root))
    print(f"serving http://127.0.0.1:{server.server_address[1]}/", flush=True)
    try:
        server.serve_forever()
    except KeyboardInterrupt:
        pass


if __name__ == "__main__":
    main()
