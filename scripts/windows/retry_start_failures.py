#!/usr/bin/env python3
"""After a failed ctest run in a Windows build folder: runs once more each failed test that
ended at once with no output at all (wine did not start the program: a test program writes its
first line as it starts) and says so. Exit 0 only when every failed test was such a start
failure and passed the second time; a test that wrote anything, ran long or failed again keeps
the run failed.

    retry_start_failures.py BUILD_DIR [CTEST_ARGS...]
"""
import re
import subprocess
import sys
from pathlib import Path

# Longer than any start hiccup, far shorter than a hang that ctest's limit ended.
QUICK_SECONDS = 30


def silent_quick_failures(log_text):
    """Names of the failed tests in a LastTest.log that wrote nothing and ended quickly."""
    found = []
    pattern = re.compile(
        r'^\d+/\d+ Test: (?P<name>[^\n]+)\n.*?^Output:\n-+\n(?P<output>.*?)<end of output>\n'
        r'Test time = +(?P<seconds>[\d.]+) sec\n-+\nTest (?P<result>Passed|Failed)',
        re.M | re.S)
    for m in pattern.finditer(log_text):
        if m['result'] == 'Failed' and not m['output'].strip() and float(m['seconds']) < QUICK_SECONDS:
            found.append(m['name'])
    return found


def failed_names(failed_log):
    if not failed_log.exists():
        return []
    return [line.split(':', 1)[1] for line in failed_log.read_text().splitlines() if ':' in line]


def main():
    build = Path(sys.argv[1])
    ctest_args = sys.argv[2:]
    temporary = build / 'Testing' / 'Temporary'
    failed = failed_names(temporary / 'LastTestsFailed.log')
    log = temporary / 'LastTest.log'
    silent = silent_quick_failures(log.read_text(errors='replace')) if log.exists() else []
    retry = [name for name in failed if name in silent]
    ok = bool(failed) and len(retry) == len(failed)
    for name in retry:
        print(f'[windows] RETRIED ONCE: {name} ended at once with an error and no output at all '
              '(wine did not start the program); running it again', flush=True)
        result = subprocess.run(['ctest', '--test-dir', str(build), '--output-on-failure', *ctest_args,
                                 '-R', '^' + re.escape(name) + '$'])
        print(f'[windows] RETRIED ONCE: {name} ' + ('passed' if result.returncode == 0 else 'failed again'),
              flush=True)
        ok = ok and result.returncode == 0
    return 0 if ok else 1


if __name__ == '__main__':
    sys.exit(main())
