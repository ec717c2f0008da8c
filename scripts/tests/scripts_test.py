#!/usr/bin/env python3
"""The set-up scripts where a new user meets them: ensure_packages of scripts/common.sh as
root, with sudo and without, against stand-ins for apt-get, sudo, id and dpkg-query that log
how they were called; and play.sh with no desktop.

Run as: scripts_test.py [unittest arguments]
"""

import os
import pty
import shutil
import subprocess
import tempfile
import unittest
from pathlib import Path

REPO = Path(__file__).resolve().parents[2]

# Stand-ins. Each logs its command line to $STUB_LOG. apt-get fails its first
# $STUB_APT_FAILURES installs with $STUB_APT_SAYS; sudo works without a password when
# $STUB_SUDO is "nopasswd" and after one when it is "password" (then -v succeeds).
STUBS = {
    "id": 'echo "$STUB_UID"',
    "dpkg-query": 'case " $STUB_INSTALLED " in *" ${*: -1} "*) echo "install ok installed";; '
                  '*) exit 1;; esac',
    "apt-get": '''echo "apt-get $* (LC_ALL=${LC_ALL-})" >>"$STUB_LOG"
if [ "$1" = install ]; then
    done=$(grep -c '^apt-get install' "$STUB_LOG")
    if [ "$done" -le "${STUB_APT_FAILURES:-0}" ]; then echo "$STUB_APT_SAYS"; exit 100; fi
fi''',
    "sudo": '''echo "sudo $*" >>"$STUB_LOG"
case "$1" in
    -n) [ "$STUB_SUDO" = nopasswd ];;
    -v) [ "$STUB_SUDO" = password ];;
    *) exec "$@";;
esac''',
}
# What the functions need of the system itself.
TOOLS = ("bash", "env", "tr", "tail", "find", "grep", "mkdir", "dirname")

INSTALL = "apt-get install -y --no-install-recommends libfoo-dev bar (LC_ALL=C)"
SUDO_INSTALL = ("sudo env LC_ALL=C DEBIAN_FRONTEND=noninteractive apt-get install -y "
                "--no-install-recommends libfoo-dev bar")
UPDATE = "apt-get update (LC_ALL=)"
NOT_FOUND = "E: Unable to locate package libfoo-dev"
NO_CANDIDATE = "E: Package 'bar' has no installation candidate"
FETCH = "E: Failed to fetch http://deb.debian.org/debian/pool/main/b/bar/bar_1_amd64.deb  404"
LOCKED = "E: Could not get lock /var/lib/dpkg/lock-frontend. It is held by process 4242"
HOW = ("these packages are missing: libfoo-dev bar. Install them as root (apt-get install "
       "libfoo-dev bar), or with sudo if you may use it (sudo apt-get install libfoo-dev bar)")


class EnsurePackages(unittest.TestCase):
    def bin_folder(self, with_sudo):
        folder = self.work / "bin"
        folder.mkdir()
        for tool in TOOLS:
            (folder / tool).symlink_to(shutil.which(tool))
        for name, body in STUBS.items():
            if name != "sudo" or with_sudo:
                (folder / name).write_text("#!/bin/bash\n" + body + "\n")
                (folder / name).chmod(0o755)
        return folder

    def ensure(self, uid=0, sudo=None, installed="", failures=0, says="", terminal=False,
               lists=True):
        """Runs ensure_packages libfoo-dev "" bar in a scratch copy of the scripts; returns
        (status, stderr, logged calls)."""
        self.work = Path(tempfile.mkdtemp(prefix="vantu-scripts-"))
        self.addCleanup(shutil.rmtree, self.work, True)
        (self.work / "repo/scripts").mkdir(parents=True)
        shutil.copy(REPO / "scripts/common.sh", self.work / "repo/scripts/common.sh")
        apt_lists = self.work / "lists"  # left out altogether for a machine with none yet
        if lists:
            apt_lists.mkdir()
            (apt_lists / "deb.debian.org_debian_dists_bookworm_main_binary-amd64_Packages").touch()
        log = self.work / "calls"
        log.touch()
        env = {"PATH": str(self.bin_folder(sudo is not None)), "STUB_LOG": str(log),
               "STUB_UID": str(uid), "STUB_SUDO": sudo or "", "STUB_INSTALLED": installed,
               "STUB_APT_FAILURES": str(failures), "STUB_APT_SAYS": says}
        script = 'source "$1"; apt_lists=$2; ensure_packages libfoo-dev "" bar'
        argv = [shutil.which("bash"), "-c", script, "test",
                str(self.work / "repo/scripts/common.sh"), str(apt_lists)]
        tty, other_end = pty.openpty() if terminal else (None, None)
        try:
            result = subprocess.run(argv, env=env, stdin=other_end or subprocess.DEVNULL,
                                    capture_output=True, text=True, timeout=30)
        finally:
            for fd in (tty, other_end):
                if fd is not None:
                    os.close(fd)
        return result.returncode, result.stderr, log.read_text().splitlines()

    def test_who_may_install_and_what_is_run(self):
        cases = [
            ("root", dict(uid=0), [INSTALL]),
            ("sudo without a password", dict(uid=1000, sudo="nopasswd"),
             ["sudo -n true", SUDO_INSTALL, INSTALL]),
            ("sudo asking its password once, on a terminal",
             dict(uid=1000, sudo="password", terminal=True),
             ["sudo -n true", "sudo -v", SUDO_INSTALL, INSTALL]),
            ("nothing missing", dict(uid=1000, installed="libfoo-dev bar"), []),
            ("no package lists yet", dict(uid=0, lists=False), [UPDATE, INSTALL]),
        ]
        for name, setting, calls in cases:
            with self.subTest(name):
                status, err, logged = self.ensure(**setting)
                self.assertEqual((status, logged), (0, calls), err)

    def test_a_user_who_cannot_install_is_told_once_what_to_do(self):
        cases = [
            ("no sudo", dict(uid=1000), []),
            ("sudo wants a password, no terminal", dict(uid=1000, sudo="password"),
             ["sudo -n true"]),
            ("sudo refuses this user", dict(uid=1000, sudo="denied", terminal=True),
             ["sudo -n true", "sudo -v"]),
        ]
        for name, setting, calls in cases:
            with self.subTest(name):
                status, err, logged = self.ensure(**setting)
                self.assertEqual((status, logged), (1, calls))
                self.assertEqual(err.count("error:"), 1, err)
                self.assertIn(HOW, err)

    def test_lists_are_refreshed_only_when_apt_could_not_find_or_fetch(self):
        for says in (NOT_FOUND, NO_CANDIDATE, FETCH):
            with self.subTest(says):
                status, err, logged = self.ensure(failures=1, says=says)
                self.assertEqual((status, logged), (0, [INSTALL, UPDATE, INSTALL]), err)
        with self.subTest("still not found after the update"):
            status, err, logged = self.ensure(failures=2, says=NOT_FOUND)
            self.assertEqual((status, logged), (1, [INSTALL, UPDATE, INSTALL]))
            self.assertIn(NOT_FOUND, err)
        with self.subTest("a held lock"):
            status, err, logged = self.ensure(failures=1, says=LOCKED)
            self.assertEqual((status, logged), (1, [INSTALL]))
            self.assertIn("error: apt-get install failed", err)
            self.assertIn(LOCKED, err)


class PlayWithoutDesktop(unittest.TestCase):
    def test_says_it_needs_a_desktop_and_builds_nothing(self):
        env = {k: v for k, v in os.environ.items() if k not in ("DISPLAY", "WAYLAND_DISPLAY")}
        result = subprocess.run([str(REPO / "play.sh")], env=env, stdin=subprocess.DEVNULL,
                                capture_output=True, text=True, timeout=30)
        self.assertEqual(result.returncode, 1)
        self.assertEqual(result.stdout, "")
        self.assertRegex(result.stderr, r"\Aerror: the game needs a graphical desktop, .*"
                                        r"neither DISPLAY nor WAYLAND_DISPLAY is set.*\n\Z")


if __name__ == "__main__":
    unittest.main()
