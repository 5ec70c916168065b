"""bench-peers: a run beside the peer's figures, and its refusals."""

import os
import tempfile
import unittest

from tooltest import ToolTest, test_data

PROGRAM = os.environ.get("VRP_SOLVE", "")


@unittest.skipUnless(PROGRAM, "VRP_SOLVE names no vrp-solve executable")
class Table(ToolTest):
    tool = "bench-peers"

    def setUp(self):
        self.work = tempfile.TemporaryDirectory()
        self.best = os.path.join(self.work.name, "best.txt")
        self.peers = os.path.join(self.work.name, "peers.tsv")
        with open(self.best, "w", encoding="utf-8") as f:
            f.write("CMT01 524.61\n")
        with open(self.peers, "w", encoding="utf-8") as f:
            f.write("# instance n cost gap routes\nCMT01\t50\t524.61\t0.000\t5\n")

    def tearDown(self):
        self.work.cleanup()

    def test_row_beside_the_peer_and_the_means(self):
        result = self.run_tool("--program", PROGRAM, "-n", "1", "-t", "0.5",
                               "--best", self.best, "--peers", self.peers,
                               test_data("vrplib/CMT01.vrp"), "--", "--generations", "200")
        self.assertEqual(result.returncode, 0, result.stdout + result.stderr)
        lines = result.stdout.splitlines()
        fields = lines[1].split()
        self.assertEqual(fields[0], "CMT01")
        self.assertEqual(fields[4], "yes")
        self.assertEqual(fields[7:10], ["524.61", "0.000", "5"])
        self.assertAlmostEqual(float(fields[10]), float(fields[2]), places=3)
        self.assertTrue(lines[-1].startswith("mean gap over 1 instances: "), lines[-1])
        self.assertIn("(peer 0.000%)", lines[-1])

    def test_bad_input(self):
        self.assert_error(self.run_tool("--program", PROGRAM, "--best", self.best,
                                        "--peers", self.peers, "none.vrp"),
                          "none.vrp: no such instance")
        self.assert_error(self.run_tool("--program", PROGRAM, "--best", self.best,
                                        "--peers", self.peers, test_data("vrplib/halves.vrp")),
                          "no figure for halves")
        with open(self.peers, "w", encoding="utf-8") as f:
            f.write("CMT01 50 524.61\n")
        self.assert_error(self.run_tool("--program", PROGRAM, "--best", self.best,
                                        "--peers", self.peers, test_data("vrplib/CMT01.vrp")),
                          "expected 5 columns")


if __name__ == "__main__":
    unittest.main()
