"""Every tool is an executable script with a usage text."""

import os
import unittest

from tooltest import TOOLS, run

TOOL_NAMES = ("vrp-check", "vrplib2vrp", "plot-convergence", "plot-progress",
              "bench-instances", "bench-solve")


class ToolScripts(unittest.TestCase):
    def test_executable_with_python_first_line(self):
        for name in TOOL_NAMES:
            with self.subTest(name):
                path = os.path.join(TOOLS, name)
                self.assertTrue(os.access(path, os.X_OK))
                with open(path) as f:
                    self.assertEqual(f.readline(), "#!/usr/bin/env python3\n")

    def test_help_names_exit_status(self):
        for name in TOOL_NAMES:
            with self.subTest(name):
                result = run(name, "--help")
                self.assertEqual(result.returncode, 0)
                self.assertIn("usage: " + name, result.stdout)
                self.assertIn("exit status", result.stdout)

    def test_unknown_option_is_a_usage_error(self):
        for name in TOOL_NAMES:
            with self.subTest(name):
                result = run(name, "--no-such-option")
                self.assertEqual(result.returncode, 2)
                self.assertIn("usage: " + name, result.stderr)


if __name__ == "__main__":
    unittest.main()
