#!/usr/bin/env python3
"""Serves the built web player: the folder's files only, with the types and headers it needs.

WebAssembly must come as application/wasm for the browser to compile it while it downloads; the
page and its code are never cached stale (no-cache: the browser asks again, cheaply, each visit).
A file with a compressed copy beside it (NAME.gz, made by scripts/web.sh, no older than NAME) is
sent compressed to a browser that accepts gzip: a sixth of the bytes over a phone's network.
"""
import argparse
import datetime
import email.utils
import http.server
import os
import socket
import sys
import urllib.parse

TYPES = {
    ".wasm": "application/wasm",
    ".js": "text/javascript",
    ".data": "application/octet-stream",
    ".html": "text/html; charset=utf-8",
}


class Handler(http.server.SimpleHTTPRequestHandler):
    extensions_map = {**http.server.SimpleHTTPRequestHandler.extensions_map, **TYPES}

    vary = False

    def end_headers(self):
        if self.vary:
            self.send_header("Vary", "Accept-Encoding")
        self.send_header("Cache-Control", "no-cache")
        self.send_header("X-Content-Type-Options", "nosniff")
        self.send_header("Cross-Origin-Opener-Policy", "same-origin")
        self.send_header("Referrer-Policy", "no-referrer")
        super().end_headers()

    def accepts_gzip(self):
        """Accept-Encoding names gzip (or *, when gzip is not named) with a weight above 0."""
        weights = {}
        for part in self.headers.get("Accept-Encoding", "").split(","):
            coding, *params = [p.strip().lower() for p in part.split(";")]
            q = 1.0
            for p in params:
                if p.startswith("q="):
                    try:
                        q = float(p[2:])
                    except ValueError:
                        q = 0.0
            weights.setdefault(coding, q)
        return weights.get("gzip", weights.get("*", 0.0)) > 0

    def send_head(self):
        self.vary = False
        path = self.translate_path(self.path)
        if os.path.isdir(path) and urllib.parse.urlsplit(self.path).path.endswith("/"):
            path = os.path.join(path, "index.html")
        if not os.path.isfile(path):
            return super().send_head()
        packed = path + ".gz"
        try:
            plain_time = os.stat(path).st_mtime
            fresh = os.path.isfile(packed) and os.stat(packed).st_mtime >= plain_time
        except OSError:
            fresh = False
        if fresh:
            self.vary = True
        if not fresh or not self.accepts_gzip():
            return super().send_head()
        try:
            f = open(packed, "rb")
        except OSError:
            return super().send_head()
        try:
            if self.not_modified(plain_time):
                self.send_response(304)
                self.end_headers()
                f.close()
                return None
            self.send_response(200)
            self.send_header("Content-Type", self.guess_type(path))
            self.send_header("Content-Encoding", "gzip")
            self.send_header("Content-Length", str(os.fstat(f.fileno()).st_size))
            self.send_header("Last-Modified", self.date_time_string(plain_time))
            self.end_headers()
            return f
        except BaseException:
            f.close()
            raise

    def not_modified(self, mtime):
        """As the plain file's answer: If-Modified-Since no older than the file (whole seconds)."""
        if "If-Modified-Since" not in self.headers or "If-None-Match" in self.headers:
            return False
        try:
            since = email.utils.parsedate_to_datetime(self.headers["If-Modified-Since"])
        except (TypeError, IndexError, OverflowError, ValueError):
            return False
        if since.tzinfo is None:
            since = since.replace(tzinfo=datetime.timezone.utc)
        return int(mtime) <= since.timestamp()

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
