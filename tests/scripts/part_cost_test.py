"""Tests of scripts/windows/part_cost.py: what ./test.sh keeps of its budget for the Windows part."""
import os
import subprocess
import sys
import tempfile
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
SCRIPT = os.path.join(HERE, "..", "..", "scripts", "windows", "part_cost.py")
sys.path.insert(0, os.path.dirname(SCRIPT))
import part_cost  # noqa: E402


def run(cache, *args):
    env = dict(os.environ, OSTREL_WIN_CACHE=cache)
    done = subprocess.run([sys.executable, SCRIPT, *args], env=env, capture_output=True, text=True)
    return done.returncode, done.stdout.strip()


class Estimate(unittest.TestCase):
    def test_the_longest_recent_run_with_as_many_cores_else_scaled(self):
        measured = part_cost.MEASURED_SECONDS * part_cost.MEASURED_CORES
        cases = [
            # kept runs (cores, seconds), cores now, the estimate
            ([], 8, -(-measured // 8)),
            ([], 2, -(-measured // 2)),
            ([(2, 1500), (2, 300)], 2, 1500),  # a warm run does not hide a cold one
            ([(8, 400), (2, 1500)], 8, 400),
            ([(8, 400)], 2, 1600),  # another core count: scaled
            ([(8, 400)], 3, 1067),  # rounded up
            ([(4, 700), (8, 400)], 6, 534),  # the nearest count, the larger on a tie
            ([(2, 1500)] + [(2, 300)] * part_cost.KEPT, 2, 300),  # only the last runs count
        ]
        for runs, cores, want in cases:
            with self.subTest(runs=runs[:3], cores=cores):
                self.assertEqual(part_cost.estimate(runs, cores), want)


class Record(unittest.TestCase):
    def test_a_recorded_run_counts_bad_lines_are_left_out_old_runs_dropped(self):
        cores = len(os.sched_getaffinity(0))
        with tempfile.TemporaryDirectory() as cache:
            code, before = run(cache, "estimate")
            self.assertEqual((code, int(before)), (0, part_cost.estimate([], cores)))
            with open(os.path.join(cache, "part-seconds"), "w") as f:
                f.write("garbage\n0 12\n-1 5\n" + f"{cores} 50\n" * part_cost.KEPT)
            self.assertEqual(run(cache, "record", "123"), (0, ""))
            self.assertEqual(run(cache, "estimate"), (0, "123"))
            with open(os.path.join(cache, "part-seconds")) as f:
                self.assertEqual(f.read(), f"{cores} 50\n" * (part_cost.KEPT - 1) + f"{cores} 123\n")

    def test_wrong_arguments_are_refused(self):
        with tempfile.TemporaryDirectory() as cache:
            for args in (["record", "soon"], ["guess"]):
                with self.subTest(args=args):
                    self.assertEqual(run(cache, *args)[0], 2)
            self.assertFalse(os.path.exists(os.path.join(cache, "part-seconds")))


if __name__ == "__main__":
    unittest.main()
