"""Tests of scripts/check_format.sh on small trees: a file that differs fails with its first
hunk, a table between "clang-format off" and "on" stays as written, a missing formatter or one
of another major version fails saying so."""
import os
import shutil
import stat
import subprocess
import tempfile
import textwrap
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.join(HERE, "..", "..")
SCRIPTS = ["check_format.sh", "clang_format.sh", "cpp_files.sh"]
BASH = shutil.which("bash")

FORMATTED = textwrap.dedent("""\
    // clang-format off
    constexpr int kTable[][3] = {
        // width  height  depth
        {  10,    200,    3 },
        {  1,     20,     30 },
    };
    // clang-format on

    int area(int w, int h) { return w * h; }
    """)
UNFORMATTED = "int area(int w,int h){return w*h;}\n"


def real_formatter():
    return os.environ.get("CLANG_FORMAT") or shutil.which("clang-format-14") or shutil.which("clang-format")


def check(sources, formatter, path=None):
    """Runs the check on a tree of `sources` (name: text) with CLANG_FORMAT=formatter."""
    with tempfile.TemporaryDirectory() as root:
        os.makedirs(os.path.join(root, "scripts"))
        for name in SCRIPTS:
            shutil.copy(os.path.join(ROOT, "scripts", name), os.path.join(root, "scripts", name))
        shutil.copy(os.path.join(ROOT, ".clang-format"), os.path.join(root, ".clang-format"))
        for folder in ["ostrel-core", "ostrel-gui", "tests", "bench"]:
            os.makedirs(os.path.join(root, folder))
        for name, text in sources.items():
            os.makedirs(os.path.dirname(os.path.join(root, name)), exist_ok=True)
            with open(os.path.join(root, name), "w", encoding="utf-8") as f:
                f.write(text)
        env = dict(os.environ)
        env.pop("CLANG_FORMAT", None)
        if formatter is not None:
            env["CLANG_FORMAT"] = formatter
        if path is not None:
            env["PATH"] = path
        env["GIT_DIR"] = os.path.join(root, "no-repository")  # the tree is listed with find
        run = subprocess.run([BASH, os.path.join(root, "scripts", "check_format.sh")], env=env,
                             capture_output=True, text=True, timeout=120)
        return run.returncode, run.stdout + run.stderr


def fake_formatter(folder, name, version_line):
    path = os.path.join(folder, name)
    with open(path, "w") as f:
        f.write(f"#!/bin/sh\necho '{version_line}'\n")
    os.chmod(path, os.stat(path).st_mode | stat.S_IXUSR)
    return path


class FormatCheck(unittest.TestCase):
    def setUp(self):
        self.formatter = real_formatter()

    def test_differences_fail_with_the_first_hunk(self):
        if self.formatter is None:
            self.skipTest("no clang-format here (the format_matches_clang_format test says so)")
        result, said = check({"ostrel-core/src/core/a.cpp": FORMATTED}, self.formatter)
        self.assertEqual(result, 0, said)
        self.assertIn("1 C++ files match .clang-format", said)

        result, said = check({"ostrel-core/src/core/a.cpp": FORMATTED, "tests/b.cpp": UNFORMATTED}, self.formatter)
        self.assertEqual(result, 1, said)
        self.assertIn("tests/b.cpp\n", said)
        self.assertNotIn("core/a.cpp", said)
        self.assertIn("@@ -1 +1 @@", said)
        self.assertIn("-int area(int w,int h){return w*h;}", said)
        self.assertIn("+int area(int w, int h) { return w * h; }", said)
        self.assertIn("1 of 2 C++ files differ from .clang-format", said)

    def test_a_missing_or_other_formatter_fails_saying_so(self):
        with tempfile.TemporaryDirectory() as bin_dir:
            # The tools the scripts use, without any clang-format.
            for tool in ["dirname", "sed", "head"]:
                os.symlink(shutil.which(tool), os.path.join(bin_dir, tool))
            cases = [
                # CLANG_FORMAT, PATH, what the check says
                (os.path.join(bin_dir, "none"), None, "not found"),
                (None, bin_dir, "clang-format not found"),
                (fake_formatter(bin_dir, "fifteen", "Debian clang-format version 15.0.7"), None, "is clang-format 15.0.7;"),
                (fake_formatter(bin_dir, "unknown", "something else"), None, "is clang-format of an unknown version;"),
            ]
            for formatter, path, says in cases:
                with self.subTest(says=says):
                    result, said = check({"tests/b.cpp": UNFORMATTED}, formatter, path)
                    self.assertEqual(result, 1, said)
                    self.assertIn(says, said)
                    self.assertIn("clang-format 14", said)
                    self.assertNotIn("C++ files", said)

    def test_a_formatter_that_fails_fails_the_check(self):
        with tempfile.TemporaryDirectory() as bin_dir:
            failing = os.path.join(bin_dir, "failing")
            with open(failing, "w") as f:
                f.write("#!/bin/sh\n"
                        "if [ \"$1\" = --version ]; then echo 'Debian clang-format version 14.0.6'; exit 0; fi\n"
                        "echo 'failing: cannot read the files' >&2\n"
                        "exit 1\n")
            os.chmod(failing, os.stat(failing).st_mode | stat.S_IXUSR)
            result, said = check({"tests/b.cpp": UNFORMATTED}, failing)
            self.assertEqual(result, 1, said)
            self.assertIn("failing: cannot read the files", said)
            self.assertIn("failed on the C++ files: they were not checked", said)
            self.assertNotIn("match .clang-format", said)


if __name__ == "__main__":
    unittest.main()
