#!/usr/bin/env python3
"""Starts Linux programs for the Windows test programs under wine.

    linux_launcher.py            listens on 127.0.0.1 and a free port and prints
                                 "127.0.0.1:PORT:TOKEN" on the first line of stdout

Every connection asks for one program. Its first line is JSON:
    {"token": TOKEN, "argv": [program, arg, ...]}
Arguments that are drive paths ("Z:\\work\\x", "C:/users/...") become the Linux paths the
wine prefix ($WINEPREFIX/dosdevices) links them to. The program runs without a shell in a
process group of its own. Then both sides send frames: one type byte, the length (4 bytes,
big-endian), the payload.
    to the launcher:  I stdin bytes, C stdin closed
    to the client:    S started (payload: pid), F cannot start (payload: why),
                      O stdout bytes, E stderr bytes, X ended (payload: exit code, negative
                      for a signal)
A wrong token gets F and nothing runs. When the connection closes, the program's process
group is killed; when the launcher ends (SIGTERM, or its parent is gone), every group is.
"""
import hmac
import json
import os
import re
import secrets
import signal
import socket
import struct
import subprocess
import sys
import threading
import time

DRIVE_PATH = re.compile(r"^([A-Za-z]):[\\/]")
HEADER = struct.Struct(">cI")
MAX_REQUEST = 1 << 20
REQUEST_TIMEOUT = 30  # seconds for the first line


def dosdevices_dir():
    prefix = os.environ.get("WINEPREFIX") or os.path.expanduser("~/.wine")
    return os.path.join(prefix, "dosdevices")


def _existing_case(parent, name):
    """The entry of parent named name, exactly or else ignoring case (Windows paths do)."""
    if os.path.lexists(os.path.join(parent, name)):
        return name
    try:
        folded = name.casefold()
        for entry in os.listdir(parent):
            if entry.casefold() == folded:
                return entry
    except OSError:
        pass
    return name


def to_linux_path(arg, devices=None):
    """The Linux path of a drive path; any other argument unchanged."""
    m = DRIVE_PATH.match(arg)
    if not m:
        return arg
    drive = os.path.join(devices or dosdevices_dir(), m.group(1).lower() + ":")
    if not os.path.lexists(drive):
        return arg
    path = os.path.realpath(drive)
    for part in re.split(r"[\\/]+", arg[3:]):
        if part:
            path = os.path.join(path, _existing_case(path, part))
    return path


class Connection:
    def __init__(self, sock, token):
        self.sock = sock
        self.token = token
        self.send_lock = threading.Lock()
        self.kill_lock = threading.Lock()
        self.proc = None
        self.reaped = False

    def send(self, kind, payload=b""):
        with self.send_lock:
            self.sock.sendall(HEADER.pack(kind, len(payload)) + payload)

    def recv_exact(self, n):
        data = b""
        while len(data) < n:
            chunk = self.sock.recv(n - len(data))
            if not chunk:
                return None
            data += chunk
        return data

    def read_request(self):
        line = b""
        while not line.endswith(b"\n"):
            chunk = self.sock.recv(1)
            if not chunk or len(line) > MAX_REQUEST:
                return None
            line += chunk
        try:
            request = json.loads(line.decode("utf-8"))
        except (UnicodeDecodeError, ValueError):
            return None
        return request if isinstance(request, dict) else None

    def pump(self, stream, kind):
        try:
            while True:
                data = os.read(stream.fileno(), 65536)
                if not data:
                    break
                self.send(kind, data)
        except OSError:
            pass

    def feed_stdin(self):
        """Client frames to the program's stdin, until the client closes the connection."""
        while True:
            header = self.recv_exact(HEADER.size)
            if header is None:
                return
            kind, length = HEADER.unpack(header)
            payload = self.recv_exact(length) if length else b""
            if payload is None:
                return
            try:
                if kind == b"I" and not self.proc.stdin.closed:
                    self.proc.stdin.write(payload)
                    self.proc.stdin.flush()
                elif kind == b"C" and not self.proc.stdin.closed:
                    self.proc.stdin.close()
            except OSError:
                pass

    def kill(self):
        with self.kill_lock:
            if not self.reaped:
                try:
                    os.killpg(self.proc.pid, signal.SIGKILL)
                except OSError:
                    pass

    def finish(self):
        """Streams the output, then reports the exit code and ends the stream."""
        err = threading.Thread(target=self.pump, args=(self.proc.stderr, b"E"), daemon=True)
        err.start()
        self.pump(self.proc.stdout, b"O")
        err.join()
        # Waited for without reaping: the zombie keeps the group's id while the rest is killed.
        os.waitid(os.P_PID, self.proc.pid, os.WEXITED | os.WNOWAIT)
        self.kill()
        with self.kill_lock:
            self.reaped = True
        code = self.proc.wait()
        with LIVE_LOCK:
            LIVE.discard(self.proc)
        try:
            self.send(b"X", str(code).encode())
            self.sock.shutdown(socket.SHUT_WR)
        except OSError:
            pass

    def serve(self):
        self.sock.settimeout(REQUEST_TIMEOUT)
        request = self.read_request()
        self.sock.settimeout(None)
        if request is None or not hmac.compare_digest(str(request.get("token", "")).encode(), self.token.encode()):
            self.send(b"F", b"the launcher refused the connection: wrong token")
            return
        argv = request.get("argv")
        if not isinstance(argv, list) or not argv or not all(isinstance(a, str) for a in argv):
            self.send(b"F", b"no program given")
            return
        argv = [to_linux_path(a) for a in argv]
        try:
            self.proc = subprocess.Popen(argv, stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                                         stderr=subprocess.PIPE, start_new_session=True)
        except OSError as e:
            self.send(b"F", str(e).encode())
            return
        with LIVE_LOCK:
            LIVE.add(self.proc)
        finisher = threading.Thread(target=self.finish, daemon=True)
        try:
            self.send(b"S", str(self.proc.pid).encode())
            finisher.start()
            self.feed_stdin()
        except OSError:
            pass
        finally:
            self.kill()
            if finisher.ident is not None:
                finisher.join()
            else:
                self.proc.wait()
                with LIVE_LOCK:
                    LIVE.discard(self.proc)


LIVE = set()
LIVE_LOCK = threading.Lock()


def handle(sock, token):
    with sock:
        try:
            Connection(sock, token).serve()
        except OSError:
            pass


def stop_with_parent(parent, stop):
    """Ends the launcher with the script that started it, however that ended."""
    while os.getppid() == parent:
        time.sleep(1)
    stop()


def main():
    token = secrets.token_hex(32)
    server = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
    server.bind(("127.0.0.1", 0))
    server.listen(64)

    def stop(*_):
        with LIVE_LOCK:
            for proc in LIVE:
                try:
                    os.killpg(proc.pid, signal.SIGKILL)
                except OSError:
                    pass
        os._exit(0)

    signal.signal(signal.SIGTERM, stop)
    signal.signal(signal.SIGINT, stop)
    threading.Thread(target=stop_with_parent, args=(os.getppid(), stop), daemon=True).start()
    print(f"127.0.0.1:{server.getsockname()[1]}:{token}", flush=True)
    while True:
        sock, _ = server.accept()
        threading.Thread(target=handle, args=(sock, token), daemon=True).start()


if __name__ == "__main__":
    sys.exit(main())
