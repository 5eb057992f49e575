"""Local web server for browser tests.

Serves the static test sites under ROOT on 127.0.0.1 (a free port, printed as the first line
of stdout). Paths map to files as given, then with ".html", then to "index.html" inside a
folder, so "/send?phone=1" serves send.html; "/__common/<file>" serves the scripts that every
site shares, from tests/sites/common. Pages post events to "/__event" or
"/__event/<name>" (stored as {"name", "data"}) or post JSON objects (one, or an array of
them) to "/__events" (stored as they are); "GET /__events" lists everything in arrival
order and "DELETE /__events" clears it. "/__config" holds settings for the pages: GET the
object, POST merges an object into it (a null value removes a key), DELETE clears it.
Requests in proxy form (absolute URL, or CONNECT) are recorded and listed by
"GET /__proxied". It ends when its stdin closes.
"""

import json
import mimetypes
import os
import sys
import threading
from http.server import BaseHTTPRequestHandler, ThreadingHTTPServer
from urllib.parse import unquote, urlsplit

ROOT = os.path.realpath(sys.argv[1])
LOCK = threading.Lock()
EVENTS = []
PROXIED = []
CONFIG = {}
COMMON = os.path.realpath(os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "sites", "common"))


def resolve(path):
    rel = unquote(path).lstrip("/")
    root = ROOT
    if rel.startswith("__common/"):
        root, rel = COMMON, rel[len("__common/"):]
    base = os.path.realpath(os.path.join(root, rel))
    if base != root and not base.startswith(root + os.sep):
        return None
    for candidate in (base, base + ".html", os.path.join(base, "index.html")):
        if os.path.isfile(candidate):
            return candidate
    return None


class Handler(BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"

    def log_message(self, *args):
        pass

    def reply(self, status, body, content_type="text/plain; charset=utf-8"):
        data = body if isinstance(body, bytes) else body.encode("utf-8")
        self.send_response(status)
        self.send_header("Content-Type", content_type)
        self.send_header("Content-Length", str(len(data)))
        self.send_header("Cache-Control", "no-store")
        self.end_headers()
        if self.command != "HEAD":
            self.wfile.write(data)

    def reply_json(self, value):
        self.reply(200, json.dumps(value, ensure_ascii=False), "application/json; charset=utf-8")

    def body(self):
        length = int(self.headers.get("Content-Length") or 0)
        return self.rfile.read(length) if length else b""

    def proxied(self):
        if self.command == "CONNECT" or "://" in self.path:
            with LOCK:
                PROXIED.append({"method": self.command, "target": self.path,
                                "host": self.headers.get("Host", "")})
            self.reply(200, "<html><body>через прокси</body></html>", "text/html; charset=utf-8")
            return True
        return False

    def do_CONNECT(self):
        self.proxied()
        self.close_connection = True

    def do_GET(self):
        if self.proxied():
            return
        path = urlsplit(self.path).path
        if path == "/__events":
            with LOCK:
                return self.reply_json(EVENTS)
        if path == "/__proxied":
            with LOCK:
                return self.reply_json(PROXIED)
        if path == "/__config":
            with LOCK:
                return self.reply_json(CONFIG)
        file = resolve(path)
        if file is None:
            return self.reply(404, "not found")
        with open(file, "rb") as f:
            data = f.read()
        kind = mimetypes.guess_type(file)[0] or "application/octet-stream"
        if kind.startswith("text/") or kind in ("application/javascript", "application/json"):
            kind += "; charset=utf-8"
        self.reply(200, data, kind)

    do_HEAD = do_GET

    def do_POST(self):
        if self.proxied():
            return
        path = urlsplit(self.path).path
        raw = self.body()
        if path == "/__event" or path.startswith("/__event/"):
            text = raw.decode("utf-8", "replace")
            try:
                data = json.loads(text) if text else None
            except ValueError:
                data = text
            name = unquote(path[len("/__event/"):]) if path.startswith("/__event/") else ""
            with LOCK:
                EVENTS.append({"name": name, "data": data})
            return self.reply(200, "ok")
        if path in ("/__events", "/__config"):
            try:
                value = json.loads(raw.decode("utf-8")) if raw.strip() else None
            except (UnicodeDecodeError, ValueError):
                return self.reply(400, "body is not JSON")
            if path == "/__events":
                items = value if isinstance(value, list) else [value]
                if not all(isinstance(item, dict) for item in items):
                    return self.reply(400, "an event is a JSON object")
                with LOCK:
                    EVENTS.extend(items)
                    count = len(EVENTS)
                return self.reply_json({"count": count})
            if not isinstance(value, dict):
                return self.reply(400, "config is a JSON object")
            with LOCK:
                for key, item in value.items():
                    if item is None:
                        CONFIG.pop(key, None)
                    else:
                        CONFIG[key] = item
                return self.reply_json(CONFIG)
        self.reply(404, "not found")

    def do_DELETE(self):
        path = urlsplit(self.path).path
        if path == "/__events":
            with LOCK:
                EVENTS.clear()
                PROXIED.clear()
            return self.reply(200, "ok")
        if path == "/__config":
            with LOCK:
                CONFIG.clear()
            return self.reply_json({})
        self.reply(404, "not found")


def end_with_stdin():
    sys.stdin.buffer.read()
    os._exit(0)


def main():
    server = ThreadingHTTPServer(("127.0.0.1", 0), Handler)
    server.daemon_threads = True
    threading.Thread(target=end_with_stdin, daemon=True).start()
    print(server.server_address[1], flush=True)
    server.serve_forever()


if __name__ == "__main__":
    main()
