#!/usr/bin/env python3
"""Local HTTP(S) server for tests.

Answers every request from a routes file (read anew for each request, keyed by the exact
request path; a relative "body_file" is in the routes file's folder), logs each request as one
JSON line, prints its port on the first line of stdout once it listens, and ends when its
stdin closes.
"""
import argparse
import json
import os
import ssl
import sys
import threading
import time
from http.server import BaseHTTPRequestHandler, ThreadingHTTPServer

LOG_LOCK = threading.Lock()


class Handler(BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"

    def log_message(self, *args):
        pass

    def answer(self, method):
        length = int(self.headers.get("Content-Length") or 0)
        request_body = self.rfile.read(length) if length else b""
        entry = {
            "method": method,
            "path": self.path,
            "headers": {k.lower(): v for k, v in self.headers.items()},
            "body": request_body.decode("utf-8", "replace"),
        }
        with LOG_LOCK, open(self.server.log_path, "a", encoding="utf-8") as log:
            log.write(json.dumps(entry) + "\n")

        with open(self.server.routes_path, encoding="utf-8") as f:
            routes = json.load(f)
        route = routes.get(self.path)
        if route is None:
            status, body, headers, route = 404, b"not found", {}, {}
        else:
            status = route.get("status", 200)
            if "body_file" in route:
                body_file = os.path.join(os.path.dirname(self.server.routes_path), route["body_file"])
                with open(body_file, "rb") as f:
                    body = f.read()
            else:
                body = route.get("body", "").encode("utf-8")
            headers = route.get("headers", {})
        if route.get("delay"):
            time.sleep(route["delay"])

        self.send_response(status)
        for name, value in headers.items():
            self.send_header(name, value)
        chunked = route.get("chunked", False)
        if chunked:
            self.send_header("Transfer-Encoding", "chunked")
        else:
            self.send_header("Content-Length", str(route.get("declared_length", len(body))))
        self.send_header("Connection", "close")
        self.end_headers()
        if method != "HEAD":
            cut = route.get("truncate")
            body = body if cut is None else body[:cut]
            try:
                if chunked:
                    for at in range(0, len(body), 65536):
                        piece = body[at:at + 65536]
                        self.wfile.write(b"%x\r\n%s\r\n" % (len(piece), piece))
                    self.wfile.write(b"0\r\n\r\n")
                else:
                    self.wfile.write(body)
                self.wfile.flush()
            except OSError:
                pass  # the client stopped reading
        self.close_connection = True

    def do_GET(self):
        self.answer("GET")

    def do_HEAD(self):
        self.answer("HEAD")

    def do_POST(self):
        self.answer("POST")

    def do_DELETE(self):
        self.answer("DELETE")


def end_with_stdin():
    sys.stdin.buffer.read()
    os._exit(0)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--routes", required=True)
    parser.add_argument("--log", required=True)
    parser.add_argument("--cert")
    parser.add_argument("--key")
    parser.add_argument("--errors", help="file for stderr (failed handshakes and the like)")
    args = parser.parse_args()
    if args.errors:
        os.dup2(os.open(args.errors, os.O_WRONLY | os.O_CREAT | os.O_APPEND, 0o644), 2)

    server = ThreadingHTTPServer(("127.0.0.1", 0), Handler)
    server.daemon_threads = True
    server.routes_path = args.routes
    server.log_path = args.log
    if args.cert:
        context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
        context.load_cert_chain(args.cert, args.key)
        server.socket = context.wrap_socket(server.socket, server_side=True)

    threading.Thread(target=end_with_stdin, daemon=True).start()
    print(server.server_address[1], flush=True)
    server.serve_forever()


if __name__ == "__main__":
    main()
