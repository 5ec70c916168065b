"""Shared helpers for the tool tests: where things are and how to run a tool."""

import os
import subprocess
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
DATA = os.path.join(HERE, "data")
TOOLS = os.environ.get("VRP_TOOLS", os.path.join(HERE, "..", "..", "tools"))
TEST_DATA = os.environ.get("VRP_TEST_DATA", os.path.join(HERE, "..", "data"))


def data(name):
    return os.path.join(DATA, name)


def test_data(name):
    return os.path.join(TEST_DATA, name)


def write_script(directory, name, text):
    """An executable script, for a stand-in launcher or program."""
    path = os.path.join(directory, name)
    with open(path, "w") as f:
        f.write(text)
    os.chmod(path, 0o755)
    return path


def run(tool, *args, stdin=None, env=None, cwd=None, timeout=120):
    """Runs a tool as an executable, so that its first line and mode count."""
    return subprocess.run([os.path.join(TOOLS, tool), *args], input=stdin,
                          capture_output=True, text=True, env=env, cwd=cwd,
                          timeout=timeout)


class ToolTest(unittest.TestCase):
    tool = None

    def run_tool(self, *args, **kwargs):
        return run(self.tool, *args, **kwargs)

    def assert_error(self, result, *fragments, status=2):
        """A clear error: the status, nothing on stdout, one line on stderr."""
        self.assertEqual(result.returncode, status, result.stderr)
        self.assertEqual(result.stdout, "")
        lines = result.stderr.splitlines()
        self.assertEqual(len(lines), 1, result.stderr)
        self.assertTrue(lines[0].startswith(f"{self.tool}: error: "), lines[0])
        for fragment in fragments:
            self.assertIn(fragment, lines[0])
