"""A session that ends: SIGTERM or SIGINT closes the program as its window's
close does, with status 0 and nothing written, even with the About box up."""

import os
import signal
import time
import unittest

from guilib import Clock, Desktop, exit_status, main, wait_for


def files_under(root):
    return sorted(os.path.join(path, name) for path, dirs, files in os.walk(root) for name in dirs + files)


class SignalTest(unittest.TestCase):
    def setUp(self):
        self.desktop = Desktop()
        self.addCleanup(self.desktop.close)

    def assert_closes(self, clock, signum, before):
        clock.proc.send_signal(signum)
        status = exit_status(clock.proc)
        # Death by the signal itself reads as -signum here.
        self.assertEqual(status, 0, f"{signal.Signals(signum).name}: exit status {status}")
        self.assertEqual(files_under(clock.root), before, "files written")
        with open(clock.log_path) as log:
            self.assertEqual(log.read(), "", "nothing on stdout or stderr")

    def test_signal_closes_with_status_zero(self):
        for signum in (signal.SIGTERM, signal.SIGINT):
            with self.subTest(signal=signal.Signals(signum).name):
                clock = Clock(self.desktop, report=False)
                before = files_under(clock.root)
                time.sleep(1.2)
                self.assert_closes(clock, signum, before)

    def test_signal_with_the_about_box_up(self):
        d = self.desktop
        clock = Clock(d, report=False)
        before = files_under(clock.root)
        d.activate(clock.wid)
        d.key("alt+a")
        time.sleep(0.3)
        d.key("c")
        wait_for("the About box", lambda: d.windows(clock.proc.pid, "^Information$"))
        self.assert_closes(clock, signal.SIGTERM, before)


if __name__ == "__main__":
    main()
