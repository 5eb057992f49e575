#!/usr/bin/python3
"""Static page server for the fake web sites used by the browser tests.

Serves the files under --root on 127.0.0.1, mapping extension-less paths
("/send" -> send.html or send/index.html, "/k/" -> k/index.html), and keeps
two in-memory stores the pages and the tests share:

  /__events  GET: JSON array of everything the pages posted, in arrival order
             POST: append one JSON object (or every object of a JSON array)
             DELETE: clear
  /__config  GET: JSON object of settings the pages read at load
             POST: merge a JSON object into it (a null value removes the key)
             DELETE: clear

Usage: serve.py --root DIR [--port 0] [--port-file FILE] [--verbose]
The chosen port is written to FILE (atomically) and printed on stdout.
"""

import argparse
import json
import os
import sys
import threading
import urllib.parse
from http import HTTPStatus
from http.server import BaseHTTPRequestHandler, ThreadingHTTPServer

MAX_BODY = 4 * 1024 * 1024

CONTENT_TYPES = {
    ".html": "text/html; charset=utf-8",
    ".htm": "text/html; charset=utf-8",
    ".js": "text/javascript; charset=utf-8",
    ".css": "text/css; charset=utf-8",
    ".json": "application/json; charset=utf-8",
    ".txt": "text/plain; charset=utf-8",
    ".svg": "image/svg+xml",
    ".png": "image/png",
    ".jpg": "image/jpeg",
    ".jpeg": "image/jpeg",
    ".gif": "image/gif",
    ".ico": "image/x-icon",
}


class Store:
    def __init__(self):
        self.lock = threading.Lock()
        self.events = []
        self.config = {}


class Handler(BaseHTTPRequestHandler):
    server_version = "FakeSite/1"
    protocol_version = "HTTP/1.1"

    # --- helpers -----------------------------------------------------------

    def log_message(self, fmt, *args):
        if self.server.verbose:
            sys.stderr.write("%s %s\n" % (self.address_string(), fmt % args))

    def send_bytes(self, status, body, content_type, head_only=False):
        self.send_response(status)
        self.send_header("Content-Type", content_type)
        self.send_header("Content-Length", str(len(body)))
        self.send_header("Cache-Control", "no-store")
        self.end_headers()
        if not head_only:
            self.wfile.write(body)

    def send_json(self, status, value):
        body = json.dumps(value, ensure_ascii=False).encode("utf-8")
        self.send_bytes(status, body, "application/json; charset=utf-8")

    def send_text(self, status, text):
        self.send_bytes(status, text.encode("utf-8"), "text/plain; charset=utf-8")

    def read_json_body(self):
        try:
            length = int(self.headers.get("Content-Length") or 0)
        except ValueError:
            length = -1
        if length < 0 or length > MAX_BODY:
            # the body is left unread, so this connection cannot go on
            self.close_connection = True
            self.send_text(HTTPStatus.REQUEST_ENTITY_TOO_LARGE, "body too large\n")
            return None, False
        raw = self.rfile.read(length) if length else b""
        try:
            return json.loads(raw.decode("utf-8")) if raw.strip() else None, True
        except (UnicodeDecodeError, ValueError):
            self.send_text(HTTPStatus.BAD_REQUEST, "body is not JSON\n")
            return None, False

    def route(self):
        return urllib.parse.urlsplit(self.path).path

    # --- special endpoints -------------------------------------------------

    def handle_events(self, method):
        store = self.server.store
        if method == "GET":
            with store.lock:
                snapshot = list(store.events)
            self.send_json(HTTPStatus.OK, snapshot)
        elif method == "DELETE":
            with store.lock:
                store.events.clear()
            self.send_json(HTTPStatus.OK, [])
        elif method == "POST":
            value, ok = self.read_json_body()
            if not ok:
                return
            items = value if isinstance(value, list) else [value]
            if not all(isinstance(item, dict) for item in items):
                self.send_text(HTTPStatus.BAD_REQUEST, "an event is a JSON object\n")
                return
            with store.lock:
                store.events.extend(items)
                count = len(store.events)
            self.send_json(HTTPStatus.OK, {"count": count})
        else:
            self.send_text(HTTPStatus.METHOD_NOT_ALLOWED, "method not allowed\n")

    def handle_config(self, method):
        store = self.server.store
        if method == "GET":
            with store.lock:
                snapshot = dict(store.config)
            self.send_json(HTTPStatus.OK, snapshot)
        elif method == "DELETE":
            with store.lock:
                store.config.clear()
            self.send_json(HTTPStatus.OK, {})
        elif method == "POST":
            value, ok = self.read_json_body()
            if not ok:
                return
            if not isinstance(value, dict):
                self.send_text(HTTPStatus.BAD_REQUEST, "config is a JSON object\n")
                return
            with store.lock:
                for key, item in value.items():
                    if item is None:
                        store.config.pop(key, None)
                    else:
                        store.config[key] = item
                snapshot = dict(store.config)
            self.send_json(HTTPStatus.OK, snapshot)
        else:
            self.send_text(HTTPStatus.METHOD_NOT_ALLOWED, "method not allowed\n")

    # --- static files ------------------------------------------------------

    def find_file(self, url_path):
        """Map a URL path to a file under the root, or None."""
        root = self.server.root
        try:
            decoded = urllib.parse.unquote(url_path, errors="strict")
        except UnicodeDecodeError:
            return None
        if "\0" in decoded or "\\" in decoded:
            return None
        parts = [p for p in decoded.split("/") if p]
        if any(p in (".", "..") for p in parts):
            return None
        base = os.path.join(root, *parts)
        if decoded.endswith("/") or not parts:
            candidates = [os.path.join(base, "index.html")]
        else:
            candidates = [base, base + ".html", os.path.join(base, "index.html")]
        for candidate in candidates:
            real = os.path.realpath(candidate)
            if real != root and not real.startswith(root + os.sep):
                continue
            if os.path.isfile(real):
                return real
        return None

    def serve_static(self, head_only):
        path = self.find_file(self.route())
        if path is None:
            self.send_bytes(HTTPStatus.NOT_FOUND, b"not found\n",
                            "text/plain; charset=utf-8", head_only)
            return
        try:
            with open(path, "rb") as f:
                body = f.read()
        except OSError:
            self.send_bytes(HTTPStatus.NOT_FOUND, b"not found\n",
                            "text/plain; charset=utf-8", head_only)
            return
        ext = os.path.splitext(path)[1].lower()
        content_type = CONTENT_TYPES.get(ext, "application/octet-stream")
        self.send_bytes(HTTPStatus.OK, body, content_type, head_only)

    # --- dispatch ----------------------------------------------------------

    def dispatch(self, method):
        route = self.route()
        if route == "/__events":
            self.handle_events(method)
        elif route == "/__config":
            self.handle_config(method)
        elif method in ("GET", "HEAD"):
            self.serve_static(method == "HEAD")
        else:
            self.send_text(HTTPStatus.METHOD_NOT_ALLOWED, "method not allowed\n")

    def do_GET(self):
        self.dispatch("GET")

    def do_HEAD(self):
        self.dispatch("HEAD")

    def do_POST(self):
        self.dispatch("POST")

    def do_DELETE(self):
        self.dispatch("DELETE")


class Server(ThreadingHTTPServer):
    daemon_threads = True
    allow_reuse_address = True

    def __init__(self, address, root, verbose):
        super().__init__(address, Handler)
        self.root = os.path.realpath(root)
        self.verbose = verbose
        self.store = Store()


def write_port_file(path, port):
    tmp = "%s.tmp%d" % (path, os.getpid())
    with open(tmp, "w", encoding="ascii") as f:
        f.write("%d\n" % port)
    os.replace(tmp, path)


def main(argv=None):
    parser = argparse.ArgumentParser(description="Static server for the fake sites")
    parser.add_argument("--root", required=True, help="folder to serve")
    parser.add_argument("--port", type=int, default=0, help="port, 0 for a free one")
    parser.add_argument("--port-file", help="file that receives the chosen port")
    parser.add_argument("--verbose", action="store_true", help="log requests to stderr")
    args = parser.parse_args(argv)

    if not os.path.isdir(args.root):
        parser.error("root is not a folder: %s" % args.root)
    server = Server(("127.0.0.1", args.port), args.root, args.verbose)
    port = server.server_address[1]
    if args.port_file:
        write_port_file(args.port_file, port)
    print(port, flush=True)
    try:
        server.serve_forever()
    except KeyboardInterrupt:
        pass
    finally:
        server.server_close()
    return 0


if __name__ == "__main__":
    sys.exit(main())
