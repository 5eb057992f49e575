"""Tests of scripts/windows/retry_start_failures.py on real ctest runs of a small project."""
import os
import subprocess
import sys
import tempfile
import textwrap
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
SCRIPT = os.path.join(HERE, "..", "..", "scripts", "windows", "retry_start_failures.py")

# Tests by what they do: a start failure once (no output, an error, then a real run), always,
# a failure that wrote something, a pass.
COMMANDS = {
    "hiccup": 'if [ -f started ]; then echo ran; else touch started; exit 1; fi',
    "never.Starts": 'exit 1',
    "loud": "echo '[ RUN      ] Case'; exit 1",
    "fine": 'echo ok',
}


def run(tests):
    with tempfile.TemporaryDirectory() as root:
        lines = ["cmake_minimum_required(VERSION 3.16)", "project(t NONE)", "enable_testing()"]
        lines += [f'add_test(NAME {name} COMMAND sh -c "{COMMANDS[name]}")' for name in tests]
        with open(os.path.join(root, "CMakeLists.txt"), "w") as f:
            f.write("\n".join(lines) + "\n")
        build = os.path.join(root, "build")
        subprocess.run(["cmake", "-S", root, "-B", build], check=True, capture_output=True)
        first = subprocess.run(["ctest", "--test-dir", build], capture_output=True)
        retry = subprocess.run([sys.executable, SCRIPT, build], capture_output=True, text=True)
        said = [line for line in retry.stdout.splitlines() if line.startswith("[windows]")]
        return first.returncode, retry.returncode, said


class RetryStartFailures(unittest.TestCase):
    def test_only_programs_that_never_started_run_again(self):
        cases = [
            # tests, the run's result after the retry (0: passed), what it says
            (["hiccup", "fine"], 0, ["hiccup ended at once", "hiccup passed"]),
            (["never.Starts"], 1, ["never.Starts ended at once", "never.Starts failed again"]),
            (["loud"], 1, []),
            (["hiccup", "loud"], 1, ["hiccup ended at once", "hiccup passed"]),
        ]
        for tests, want, says in cases:
            with self.subTest(tests=tests):
                first, result, said = run(tests)
                self.assertNotEqual(first, 0)
                self.assertEqual(result, want)
                self.assertEqual(len(said), len(says), said)
                for line, part in zip(said, says):
                    self.assertIn("RETRIED ONCE: " + part, line)


if __name__ == "__main__":
    unittest.main()
