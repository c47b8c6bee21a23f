"""With its home and every XDG directory in an empty tree, the program
writes nothing: not at start, not with the About box, not at close."""

import os
import time
import unittest

from guilib import Clock, Desktop, main, wait_for


def files_under(root):
    found = []
    for path, dirs, files in os.walk(root):
        found += [os.path.join(path, name) for name in files]
        found += [os.path.join(path, name) for name in dirs]
    return sorted(found)


class FilesTest(unittest.TestCase):
    def test_writes_no_file(self):
        d = Desktop()
        self.addCleanup(d.close)
        clock = Clock(d, report=False)
        tree = os.path.join(clock.root, "tree")
        before = files_under(clock.root)
        time.sleep(2)
        clock.open_menu_by_key()
        d.key("c")
        box = wait_for("the About box", lambda: d.windows(clock.proc.pid, "^Information$"))[0]
        d.activate(box)
        d.key("Return")
        wait_for("the About box to close", lambda: not d.windows(clock.proc.pid, "^Information$"))
        self.assertEqual(clock.close(), 0)
        self.assertEqual(files_under(clock.root), before)
        # Only the directories the test made, all of them empty.
        self.assertEqual([p for p in before if not os.path.isdir(p) and p.startswith(tree)], [])
        for path in files_under(tree):
            self.assertTrue(os.path.isdir(path) and not os.listdir(path), f"{path} written")
        with open(clock.log_path) as log:
            self.assertEqual(log.read(), "", "nothing on stdout or stderr either")


if __name__ == "__main__":
    main()
