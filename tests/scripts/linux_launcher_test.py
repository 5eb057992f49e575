"""Tests of scripts/windows/linux_launcher.py: path mapping, the token, a run, the kill."""
import json
import os
import socket
import struct
import subprocess
import sys
import tempfile
import time
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
SCRIPTS = os.path.join(HERE, "..", "..", "scripts", "windows")
sys.path.insert(0, SCRIPTS)
import linux_launcher  # noqa: E402

HEADER = struct.Struct(">cI")


class PathMapping(unittest.TestCase):
    def test_drive_paths_become_the_prefix_links_targets(self):
        with tempfile.TemporaryDirectory() as prefix:
            devices = os.path.join(prefix, "dosdevices")
            os.makedirs(os.path.join(prefix, "drive_c", "users", "me", "Temp"))
            os.makedirs(devices)
            os.symlink("../drive_c", os.path.join(devices, "c:"))
            os.symlink("/", os.path.join(devices, "z:"))
            drive_c = os.path.realpath(os.path.join(prefix, "drive_c"))
            cases = [
                ("Z:\\work\\x", "/work/x"),
                ("Z:/work/x", "/work/x"),
                ("z:/work\\a b/ф.txt", "/work/a b/ф.txt"),
                ("C:\\users\\me\\Temp\\f.xlsx", drive_c + "/users/me/Temp/f.xlsx"),
                ("C:\\USERS\\Me\\temp\\new", drive_c + "/users/me/Temp/new"),  # case as on disk
                ("Q:\\nothing", "Q:\\nothing"),  # no such drive
                ("/usr/bin/python3", "/usr/bin/python3"),
                ("-c", "-c"),
                ("a:b", "a:b"),
                ("http://x/y", "http://x/y"),
            ]
            for given, expected in cases:
                self.assertEqual(linux_launcher.to_linux_path(given, devices), expected, given)


class Launcher(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.prefix = tempfile.TemporaryDirectory()
        os.makedirs(os.path.join(cls.prefix.name, "dosdevices"))
        os.symlink("/", os.path.join(cls.prefix.name, "dosdevices", "z:"))
        cls.proc = subprocess.Popen([sys.executable, os.path.join(SCRIPTS, "linux_launcher.py")],
                                    stdout=subprocess.PIPE, text=True,
                                    env=dict(os.environ, WINEPREFIX=cls.prefix.name))
        host, port, cls.token = cls.proc.stdout.readline().strip().split(":")
        cls.address = (host, int(port))

    @classmethod
    def tearDownClass(cls):
        cls.proc.terminate()
        cls.proc.wait()
        cls.proc.stdout.close()
        cls.prefix.cleanup()

    def connect(self, argv, token=None):
        sock = socket.create_connection(self.address)
        self.addCleanup(sock.close)
        request = {"token": self.token if token is None else token, "argv": argv}
        sock.sendall(json.dumps(request).encode() + b"\n")
        return sock

    def frames(self, sock, until=b"X"):
        out = []
        data = b""
        while True:
            chunk = sock.recv(65536)
            if not chunk:
                return out
            data += chunk
            while len(data) >= HEADER.size:
                kind, length = HEADER.unpack(data[:HEADER.size])
                if len(data) < HEADER.size + length:
                    break
                out.append((kind, data[HEADER.size:HEADER.size + length]))
                data = data[HEADER.size + length:]
                if kind == until:
                    return out

    def test_a_wrong_token_runs_nothing(self):
        with tempfile.TemporaryDirectory() as d:
            marker = os.path.join(d, "ran")
            sock = self.connect(["/usr/bin/touch", marker], token="0" * 64)
            frames = self.frames(sock)
            self.assertEqual(frames[0][0], b"F")
            self.assertIn(b"wrong token", frames[0][1])
            self.assertEqual(len(frames), 1)
            self.assertFalse(os.path.exists(marker))

    def test_output_stdin_and_exit_code_travel_and_paths_are_mapped(self):
        code = "import sys; print(sys.argv[1]); print(sys.stdin.read().upper()); sys.stderr.write('err'); sys.exit(3)"
        sock = self.connect([sys.executable, "-c", code, "Z:\\tmp\\x"])
        sock.sendall(HEADER.pack(b"I", 5) + b"hello" + HEADER.pack(b"C", 0))
        frames = self.frames(sock)
        self.assertEqual(frames[0][0], b"S")
        self.assertEqual(b"".join(p for k, p in frames if k == b"O"), b"/tmp/x\nHELLO\n")
        self.assertEqual(b"".join(p for k, p in frames if k == b"E"), b"err")
        self.assertEqual(frames[-1], (b"X", b"3"))

    def test_a_missing_program_is_reported(self):
        frames = self.frames(self.connect(["/no/such/program"]))
        self.assertEqual(frames[0][0], b"F")

    def test_closing_the_connection_kills_the_process_group(self):
        sock = self.connect(["/bin/sh", "-c", "sleep 60 & echo $!; wait"])
        frames = self.frames(sock, until=b"O")
        sleeper = int(frames[-1][1])
        sock.close()
        deadline = time.monotonic() + 10
        while time.monotonic() < deadline and alive(sleeper):
            time.sleep(0.05)
        self.assertFalse(alive(sleeper))


def alive(pid):
    try:
        with open(f"/proc/{pid}/stat") as f:
            return f.read().rsplit(")", 1)[1].split()[0] != "Z"
    except OSError:
        return False


if __name__ == "__main__":
    unittest.main()
