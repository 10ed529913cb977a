#!/usr/bin/env python3
"""Serves the built web player: the folder's files only, with the types and headers it needs.

WebAssembly must come as application/wasm for the browser to compile it while it downloads; the
page and its code are never cached stale (no-cache: the browser asks again, cheaply, each visit).
"""
import argparse
import http.server
import socket
import sys

TYPES = {
    ".wasm": "application/wasm",
    ".js": "text/javascript",
    ".data": "application/octet-stream",
    ".html": "text/html; charset=utf-8",
}


class Handler(http.server.SimpleHTTPRequestHandler):
    extensions_map = {**http.server.SimpleHTTPRequestHandler.extensions_map, **TYPES}

    def end_headers(self):
        self.send_header("Cache-Control", "no-cache")
        self.send_header("X-Content-Type-Options", "nosniff")
        self.send_header("Cross-Origin-Opener-Policy", "same-origin")
        self.send_header("Referrer-Policy", "no-referrer")
        super().end_headers()

    def list_directory(self, path):
        self.send_error(404, "Not found")
        return None

    def log_message(self, fmt, *args):
        if self.server.quiet:
            return
        super().log_message(fmt, *args)


def main():
    ap = argparse.ArgumentParser(description=__doc__)
    ap.add_argument("--root", required=True, help="the folder with index.html")
    ap.add_argument("--host", default="127.0.0.1")
    ap.add_argument("--port", type=int, default=8080)
    ap.add_argument("--quiet", action="store_true", help="no line per request")
    a = ap.parse_args()

    def handler(*args, **kwargs):
        return Handler(*args, directory=a.root, **kwargs)

    try:
        server = http.server.ThreadingHTTPServer((a.host, a.port), handler)
    except OSError as e:
        sys.exit(f"serve.py: cannot listen on {a.host}:{a.port}: {e.strerror} (another port: --port N)")
    server.quiet = a.quiet
    port = server.server_address[1]
    print(f"Parvolo: open http://{'127.0.0.1' if a.host in ('0.0.0.0', '') else a.host}:{port}/", flush=True)
    if a.host in ("0.0.0.0", ""):
        try:
            with socket.socket(socket.AF_INET, socket.SOCK_DGRAM) as s:
                s.connect(("192.0.2.1", 9))  # no packet is sent: this only picks the outgoing address
                print(f"Parvolo: from a phone on the same network: http://{s.getsockname()[0]}:{port}/", flush=True)
        except OSError:
            pass
    try:
        server.serve_forever()
    except KeyboardInterrupt:
        pass


if __name__ == "__main__":
    main()
