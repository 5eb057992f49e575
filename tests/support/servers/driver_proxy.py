"""A WebDriver proxy for browser tests: forwards every request to the driver at TARGET and
plays the faults of a real driver and browser on the way back.

Binds 127.0.0.1 on a free port and prints it as the first line; ends when its stdin closes.
"POST /__proxy" sets the faults (and resets the counts), "GET /__proxy" gives the counts:

  lose_click  n: the n-th Element Click from now is carried out by the driver, but its
              answer is lost
  lose_as     "reset" (the connection is reset) or "renderer" (chromedriver's answer when
              the page's renderer does not respond)
  hang        true: after the lost answer every command but Navigate To and Delete Session
              answers "renderer" until the next Navigate To (a renderer that recovers with
              a new page)
  hold_url    a text: a Navigate To whose body holds it is never answered nor forwarded

Counts: clicks, lost, held, hung (commands answered as a hung renderer).
"""

import http.client
import json
import socket
import struct
import sys
import threading
from http.server import BaseHTTPRequestHandler, ThreadingHTTPServer
from urllib.parse import urlsplit

TARGET = urlsplit(sys.argv[1])
LOCK = threading.Lock()
RULES = {}
COUNTS = {"clicks": 0, "lost": 0, "held": 0, "hung": 0}
STATE = {"hung": False}
FOREVER = threading.Event()
RENDERER = json.dumps({"value": {
    "error": "timeout",
    "message": "timeout: Timed out receiving message from renderer: 10.000",
    "stacktrace": ""}}).encode()


class Handler(BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"

    def log_message(self, *args):
        pass

    def send(self, status, body, headers=()):
        self.send_response(status)
        self.send_header("Content-Type", "application/json; charset=utf-8")
        self.send_header("Content-Length", str(len(body)))
        for name, value in headers:
            self.send_header(name, value)
        self.end_headers()
        self.wfile.write(body)

    def reset(self):
        self.connection.setsockopt(socket.SOL_SOCKET, socket.SO_LINGER, struct.pack("ii", 1, 0))
        self.connection.close()
        self.close_connection = True

    def forward(self, body):
        conn = http.client.HTTPConnection(TARGET.hostname, TARGET.port, timeout=600)
        headers = {"Content-Type": "application/json; charset=utf-8"}
        conn.request(self.command, self.path, body=body if self.command == "POST" else None, headers=headers)
        answer = conn.getresponse()
        data = answer.read()
        conn.close()
        return answer.status, data

    def handle_one(self):
        length = int(self.headers.get("Content-Length") or 0)
        body = self.rfile.read(length) if length else b""
        if self.path == "/__proxy":
            with LOCK:
                if self.command == "POST":
                    RULES.clear()
                    RULES.update(json.loads(body or b"{}"))
                    for key in COUNTS:
                        COUNTS[key] = 0
                    STATE["hung"] = False
                counts = dict(COUNTS)
            self.send(200, json.dumps(counts).encode())
            return
        parts = self.path.rstrip("/").split("/")
        navigate = self.command == "POST" and parts[-1] == "url"
        delete_session = self.command == "DELETE" and len(parts) == 3 and parts[1] == "session"
        click = self.command == "POST" and parts[-1] == "click"
        lose = False
        with LOCK:
            hold = RULES.get("hold_url")
            if navigate and hold and hold.encode() in body:
                COUNTS["held"] += 1
                held = True
            else:
                held = False
            if navigate:
                STATE["hung"] = False
            if STATE["hung"] and not navigate and not delete_session:
                COUNTS["hung"] += 1
                hung = True
            else:
                hung = False
            if click and not hung:
                COUNTS["clicks"] += 1
                lose = COUNTS["clicks"] == RULES.get("lose_click")
        if held:
            FOREVER.wait()
            return
        if hung:
            self.send(500, RENDERER)
            return
        status, data = self.forward(body)
        if not lose:
            self.send(status, data)
            return
        with LOCK:
            COUNTS["lost"] += 1
            STATE["hung"] = bool(RULES.get("hang"))
            lose_as = RULES.get("lose_as", "reset")
        if lose_as == "reset":
            self.reset()
        else:
            self.send(500, RENDERER)

    def finish(self):
        try:
            super().finish()
        except (OSError, ValueError):
            pass

    def do_GET(self):
        self.handle_one()

    def do_POST(self):
        self.handle_one()

    def do_DELETE(self):
        self.handle_one()


def main():
    server = ThreadingHTTPServer(("127.0.0.1", 0), Handler)
    server.daemon_threads = True
    print(server.server_address[1], flush=True)
    threading.Thread(target=server.serve_forever, daemon=True).start()
    sys.stdin.read()


if __name__ == "__main__":
    main()
