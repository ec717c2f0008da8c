#!/usr/bin/env python3
"""The README's install and uninstall lines, run as written on a copy of the source tree right
after ./play.sh has built it and started the game: the home-folder install and its uninstall,
the Debian package build with lintian on what it made, and the build without the test tools in
another copy elsewhere, which must make the same package byte for byte.

Lines that begin with sudo change the system; they are run as apt-get's simulation, and the
package's contents are checked and played from the unpacked .deb instead."""

import argparse
import email.utils
import gzip
import os
import pathlib
import re
import shlex
import shutil
import struct
import subprocess
import sys
import tempfile
import time
import unittest
import xml.etree.ElementTree as ET
import zlib

sys.dont_write_bytecode = True  # keep the source tree clean
sys.path.insert(0, str(pathlib.Path(__file__).resolve().parents[2] / "support"))
import game_run  # noqa: E402
import plain_picture  # noqa: E402
from xserver import XServer  # noqa: E402

sys.path.insert(0, str(pathlib.Path(__file__).resolve().parent))
import readme_install  # noqa: E402

ARGS = None
SCRATCH = None
CLONE = None
X = None
PROGRAM_FILES = ("vantu-game", "vantu-solve")


def run(*cmd, timeout=120, **kw):
    """Runs a command; on failure raises with its output, which plain check=True hides."""
    result = subprocess.run(cmd, capture_output=True, text=True, timeout=timeout, **kw)
    if result.returncode != 0:
        raise AssertionError(f"{' '.join(map(str, cmd))} exited {result.returncode}\n"
                             f"{result.stdout}{result.stderr}")
    return result.stdout


def readme_blocks():
    """The README's Installing section as its blocks of command lines, by name."""
    return readme_install.blocks(CLONE / "README.md")


def as_run_here(line):
    """A README line as this test runs it: one that changes the system with sudo becomes apt's
    simulation of the same (which still checks that it resolves); the rest run as written."""
    if line.startswith("sudo apt-get "):
        return "apt-get -s " + line.removeprefix("sudo apt-get ")
    assert not line.startswith("sudo "), f"no simulation for: {line}"
    return line


def run_lines(lines, home, timeout=120, tree=None):
    """Runs the lines one after the other in bash, in the top folder of the copy (or of `tree`),
    with HOME set."""
    env = dict(os.environ, HOME=str(home))
    outputs = []
    for line in lines:
        outputs.append(run("bash", "-euo", "pipefail", "-c", as_run_here(line),
                           cwd=tree or CLONE, env=env, timeout=timeout))
    return "".join(outputs)


def everything_under(root):
    """Every file and folder under root, relative to it."""
    return sorted(str(p.relative_to(root)) for p in root.rglob("*"))


def files_under(root):
    return sorted(str(p.relative_to(root)) for p in root.rglob("*") if not p.is_dir())


def desktop_entries(path):
    return dict(line.split("=", 1) for line in path.read_text().splitlines() if "=" in line)


def exec_argv(value):
    """The command line of a desktop entry's Exec value: the entry's string escapes undone,
    then its quoting rules (double quotes, with \\ before " ` $ and \\ inside)."""
    value = value.replace("\\\\", "\\")
    argv, word, quoted, i = [], "", False, 0
    while i < len(value):
        c = value[i]
        if quoted and c == "\\" and i + 1 < len(value):
            word += value[i + 1]
            i += 2
            continue
        if c == '"':
            quoted = not quoted
        elif c == " " and not quoted:
            if word:
                argv.append(word)
            word = ""
        else:
            word += c
        i += 1
    assert not quoted, f"unbalanced quotes in Exec={value}"
    argv.append(word)
    return [a.replace("%%", "%") for a in argv]


def read_png(path):
    """Returns (width, height, rows of RGBA tuples) of an 8-bit RGBA PNG, checking every CRC."""
    data = path.read_bytes()
    assert data[:8] == b"\x89PNG\r\n\x1a\n", f"{path}: no PNG signature"
    pos, idat, header, kinds = 8, b"", None, []
    while pos < len(data):
        (length,) = struct.unpack(">I", data[pos:pos + 4])
        body = data[pos + 4:pos + 8 + length]
        (crc,) = struct.unpack(">I", data[pos + 8 + length:pos + 12 + length])
        assert zlib.crc32(body) == crc, f"{path}: bad CRC in {body[:4]!r}"
        kind, payload = body[:4], body[4:]
        kinds.append(kind)
        if kind == b"IHDR":
            header = struct.unpack(">IIBBBBB", payload)
        elif kind == b"IDAT":
            idat += payload
        pos += 12 + length
    assert kinds[0] == b"IHDR" and kinds[-1] == b"IEND", f"{path}: chunks {kinds}"
    width, height, depth, colour, _, _, interlace = header
    assert (depth, colour, interlace) == (8, 6, 0), f"{path}: not plain 8-bit RGBA"
    raw = zlib.decompress(idat)
    stride = 1 + 4 * width
    assert len(raw) == height * stride, f"{path}: {len(raw)} bytes of pixels"
    rows = []
    for y in range(height):
        line = raw[y * stride:(y + 1) * stride]
        assert line[0] == 0, f"{path}: row {y} uses filter {line[0]}"
        rows.append([tuple(line[1 + 4 * x:5 + 4 * x]) for x in range(width)])
    return width, height, rows


def window_class(window):
    """The class half of the window's WM_CLASS, which a desktop matches to StartupWMClass."""
    out = run("xprop", "-id", str(window), "WM_CLASS", env=X.env())
    names = re.findall(r'"([^"]*)"', out)
    assert len(names) == 2, f"WM_CLASS reads {out!r}"
    return names[1]


def play_and_quit(argv, cwd, label, path=None, wait=30):
    """Starts argv, waits for the game's window, presses Q; returns (exit status, the window's
    class)."""
    out_dir = SCRATCH / f"run-{re.sub(r'[^a-z0-9]+', '-', label.lower())}"
    out_dir.mkdir()
    env = {} if path is None else {"PATH": path}
    game, started, window = game_run.start_with_window(X, argv, cwd, out_dir, wait, **env)
    if window is None:
        ended = game_run.finish(game, started, out_dir, 0)
        raise AssertionError(f"{label}: no window appeared (status {ended.status})\n"
                             f"{ended.stdout.decode(errors='replace')}"
                             f"{ended.stderr.decode(errors='replace')}\n"
                             f"{X.health()}\nwindows on the display:\n{X.window_tree()}")
    try:
        wm_class = window_class(window)
        run("xdotool", "windowfocus", "--sync", str(window), "key", "q", env=X.env())
    finally:
        ended = game_run.finish(game, started, out_dir, time.monotonic() - started + 15)
    if ended.status != 0:
        print(f"{label} exited {ended.status}:\n{ended.stdout.decode(errors='replace')}"
              f"{ended.stderr.decode(errors='replace')}", file=sys.stderr)
    return ended.status, wm_class


def copy_source(source, target):
    """The source tree as a fresh clone has it: what git tracks and what it would track."""
    listed = subprocess.run(["git", "-C", source, "ls-files", "-z", "-co", "--exclude-standard"],
                            capture_output=True, timeout=60)
    if listed.returncode == 0:
        for name in listed.stdout.decode().split("\0"):
            if name and (source / name).is_file():
                (target / name).parent.mkdir(parents=True, exist_ok=True)
                shutil.copy2(source / name, target / name)
    else:
        shutil.copytree(source, target, dirs_exist_ok=True,
                        ignore=shutil.ignore_patterns("build", "obj-*", ".git"))


def setUpModule():
    global SCRATCH, CLONE, X
    SCRATCH = pathlib.Path(tempfile.mkdtemp(prefix="vantu-install-"))
    unittest.addModuleCleanup(shutil.rmtree, SCRATCH, ignore_errors=True)
    CLONE = SCRATCH / "vantu-game"
    CLONE.mkdir()
    copy_source(pathlib.Path(ARGS.source).resolve(), CLONE)
    # A repository of its own, so that what the builds leave can be told from what git keeps.
    git = ("git", "-c", "user.name=test", "-c", "user.email=test@localhost", "-C", CLONE)
    run(*git, "init", "-q")
    run(*git, "add", "-A")
    run(*git, "commit", "-q", "-m", "the source tree")
    X = XServer(game_run.game_env(), screen="800x600x24")
    unittest.addModuleCleanup(X.stop)
    # The quick start, as a player runs it: ./play.sh builds, then starts the game on the
    # desktop; Q ends it. The build can take minutes on a loaded machine.
    status, _ = play_and_quit(["./play.sh"], CLONE, "play.sh", wait=900)
    assert status == 0, f"./play.sh ended with status {status}"


class HomeInstall(unittest.TestCase):
    """The home-folder install, in a home whose path has a space (unquoted paths break)."""

    @classmethod
    def setUpClass(cls):
        cls.home = SCRATCH / "my home"
        cls.home.mkdir()
        run_lines(readme_blocks()["home install"], cls.home)
        cls.prefix = cls.home / ".local"

    def test_programs_pictures_and_pages_are_in_place(self):
        p = self.prefix
        for f in (p / "bin/vantu-game", p / "bin/vantu-solve",
                  p / "libexec/vantu-game/vantu-game"):
            self.assertTrue(f.is_file() and os.access(f, os.X_OK), f"{f} is not executable")
        self.assertTrue((p / "bin/vantu-game").read_text().startswith("#!/bin/sh\n"))
        for name in ("tiles.ppm", "vemo.ppm"):
            self.assertEqual((p / "share/vantu-game" / name).read_bytes(),
                             (CLONE / "art" / name).read_bytes(), name)
        for name in ("LICENSE", "FONT-LICENSE"):
            self.assertTrue((p / "share/doc/vantu-game" / name).is_file(), name)
        for page in PROGRAM_FILES:
            with self.subTest(page=page):
                path = p / f"share/man/man6/{page}.6"
                lint = subprocess.run(["groff", "-ww", "-z", "-man", "-t", path],
                                      capture_output=True, text=True, timeout=30)
                self.assertEqual((lint.returncode, lint.stderr), (0, ""))
                shown = run("man", "-M", p / "share/man", page,
                            env=dict(os.environ, MANPAGER="cat", MANWIDTH="80"))
                self.assertIn(page, shown)

    def test_menu_entry_names_the_launcher_by_its_whole_path(self):
        desktop = self.prefix / "share/applications" / f"{ARGS.app_id}.desktop"
        entries = desktop_entries(desktop)
        self.assertEqual(exec_argv(entries["Exec"]), [str(self.prefix / "bin/vantu-game")])
        self.assertEqual(entries["Icon"], "vantu-game")
        self.assertEqual(entries["StartupWMClass"], "vantu-game")
        self.assertEqual(entries["Categories"], "Game;LogicGame;")
        run("desktop-file-validate", desktop)

        metainfo = self.prefix / "share/metainfo" / f"{ARGS.app_id}.metainfo.xml"
        root = ET.parse(metainfo).getroot()
        self.assertEqual(root.findtext("id"), ARGS.app_id)
        self.assertEqual(root.findtext("project_license"), "MIT")
        self.assertEqual(root.findtext("launchable"), desktop.name)
        self.assertEqual(root.findtext("provides/binary"), "vantu-game")
        said = subprocess.run(["appstreamcli", "validate", "--no-net", "--pedantic", metainfo],
                              capture_output=True, text=True, timeout=60)
        remarks = [line for line in said.stdout.splitlines() if re.match(r"^[EWIP]: ", line)]
        self.assertEqual((said.returncode, remarks), (0, []), said.stdout)

    def test_menu_entry_starts_the_game_without_the_prefix_on_path(self):
        entries = desktop_entries(self.prefix / "share/applications" / f"{ARGS.app_id}.desktop")
        elsewhere = SCRATCH / "elsewhere"
        elsewhere.mkdir(exist_ok=True)
        status, wm_class = play_and_quit(exec_argv(entries["Exec"]), elsewhere,
                                         "home menu entry", path="/usr/bin:/bin")
        self.assertEqual(status, 0)
        self.assertEqual(wm_class, entries["StartupWMClass"])

    def test_icons_are_the_four_pieces_at_each_size(self):
        for n in ARGS.icon_sizes:
            with self.subTest(size=n):
                path = self.prefix / f"share/icons/hicolor/{n}x{n}/apps/vantu-game.png"
                width, height, rows = read_png(path)
                self.assertEqual((width, height), (n, n))
                cyan = [(x, y) for y, r in enumerate(rows) for x, px in enumerate(r)
                        if px == (0, 255, 255, 255)]
                self.assertEqual(cyan, [], "the sheet's cyan must become transparent")
                if n == 64:
                    self.check_pieces(rows)

    def check_pieces(self, rows):
        """At 64 pixels the icon is the sheet's pieces 0 1 over 2 3, unscaled."""
        sheet = plain_picture.read(CLONE / "art/tiles.ppm").rows()
        for piece in range(4):
            ox, oy = (piece % 2) * 32, (piece // 2) * 32
            for y in range(32):
                for x in range(32):
                    rgb = sheet[y][piece * 32 + x]
                    px = rows[oy + y][ox + x]
                    if rgb == (0, 255, 255):
                        self.assertEqual(px[3], 0, f"piece {piece} at {x},{y}")
                    else:
                        self.assertEqual(px, rgb + (255,), f"piece {piece} at {x},{y}")


class DesktopEntryExec(unittest.TestCase):
    def test_exec_names_the_launcher_so_a_menu_can_start_it(self):
        """Bare where the folder is on every desktop's search path, else the whole path, quoted
        so that a desktop splits it back into that one path whatever it holds."""
        cases = [
            ("/usr/games", "vantu-game"),
            ("/usr/bin/", "vantu-game"),
            ("/usr/local/games", "vantu-game"),
            ("/opt/vantu/bin", None),
            ("/home/a b/.local/bin", None),
            ('/tmp/odd $HOME `x` "q" 100% \\ back/bin', None),
        ]
        for index, (bin_dir, bare) in enumerate(cases):
            with self.subTest(bin_dir=bin_dir):
                out = SCRATCH / f"entry-{index}"
                run("cmake", "-D", "VANTU_APP_ID=test", "-D", f"bin_dir={bin_dir}",
                    "-D", f"entry_dir={out}/installed",
                    "-D", f"entry_in={CLONE}/packaging/vantu-game.desktop.in",
                    "-D", f"entry_out={out}/test.desktop",
                    "-P", CLONE / "packaging/desktop_entry.cmake")
                entry = out / "installed/test.desktop"
                value = desktop_entries(entry)["Exec"]
                if bare is not None:
                    self.assertEqual(value, bare)
                else:
                    self.assertEqual(exec_argv(value), [bin_dir.rstrip("/") + "/vantu-game"])
                run("desktop-file-validate", entry)


class HomeUninstall(unittest.TestCase):
    def test_uninstall_leaves_the_home_as_it_was(self):
        """Run after the install line, the uninstall line takes away every file and folder the
        install made, and leaves what was there before, empty folders too."""
        def empty(home):
            pass

        def lived_in(home):
            (home / ".local/bin").mkdir(parents=True)
            (home / ".local/share/applications").mkdir(parents=True)
            (home / ".local/share/applications/other.desktop").write_text("[Desktop Entry]\n")
            (home / ".local/share/icons/hicolor/64x64/apps").mkdir(parents=True)

        blocks = readme_blocks()
        for label, prepare in (("an empty home", empty), ("a lived-in home", lived_in)):
            with self.subTest(label):
                home = SCRATCH / f"home for {label}"
                home.mkdir()
                prepare(home)
                before = everything_under(home)
                run_lines(blocks["home install"], home)
                self.assertIn(".local/bin/vantu-game", everything_under(home))
                run_lines(blocks["home uninstall"], home)
                self.assertEqual(everything_under(home), before)


class Package(unittest.TestCase):
    """The package build of the README, on the copy that ./play.sh built in."""

    @classmethod
    def setUpClass(cls):
        cls.home = SCRATCH / "package home"
        cls.home.mkdir()
        blocks = readme_blocks()
        cls.build_output = run_lines(blocks["package"], cls.home, timeout=900)
        debs = sorted(SCRATCH.glob("vantu-game_*.deb"))
        assert len(debs) == 1, f"the package build made {debs}"
        cls.deb = debs[0]
        cls.changes = next(SCRATCH.glob("vantu-game_*.changes"))
        cls.unpacked = SCRATCH / "unpacked"
        run("dpkg-deb", "-x", cls.deb, cls.unpacked)
        # The build without the test tools, in another copy of the tree somewhere else. (Not a
        # path with a blank: dpkg-buildflags cannot map such a path out of the debug
        # information, so the programs would differ there.)
        cls.elsewhere = SCRATCH / "another-place" / "vantu-game"
        cls.elsewhere.mkdir(parents=True)
        copy_source(CLONE, cls.elsewhere)
        cls.nocheck_output = run_lines(blocks["package without tests"], cls.home, timeout=900,
                                       tree=cls.elsewhere)

    def test_lintian_says_nothing_even_pedantic(self):
        for target in (self.deb, self.changes):
            with self.subTest(target.name):
                said = subprocess.run(["lintian", "--pedantic", "--info", target],
                                      capture_output=True, text=True, timeout=600)
                self.assertEqual((said.returncode, said.stdout), (0, ""), said.stderr)

    def test_the_build_ran_the_unit_suites(self):
        self.assertRegex(self.build_output, r"100% tests passed, 0 tests failed out of \d+")

    def test_without_tests_the_same_package_byte_for_byte_and_no_test_run(self):
        """The nocheck build, in another folder, neither looks for GoogleTest nor runs a test,
        and makes the very same .deb: nothing of the build's path or of the tests reaches the
        package."""
        self.assertIn("Found GTest", self.build_output)
        self.assertNotIn("GTest", self.nocheck_output)
        self.assertNotRegex(self.nocheck_output, r"tests passed|Test project")
        other = self.elsewhere.parent / self.deb.name
        self.assertEqual(other.read_bytes(), self.deb.read_bytes(),
                         f"{other} differs from {self.deb}")

    def test_the_builds_leave_nothing_git_would_keep(self):
        left = run("git", "-C", CLONE, "status", "--porcelain", "--untracked-files=all")
        self.assertEqual(left, "", "files the builds left that .gitignore does not cover")

    def test_the_package_tests_pass_on_this_package(self):
        """debian/tests against the package built here, laid over /usr in a mount namespace of
        their own, so the system stays as it is. one-version reads dpkg's record of the
        installed package, which only a real install has: scripts/fresh_root.sh runs them all
        with autopkgtest on a fresh root."""
        if os.geteuid() != 0 or shutil.which("unshare") is None:
            self.skipTest("laying the package over /usr needs root and unshare")
        control = (CLONE / "debian/tests/control").read_text()
        tests = [name for line in control.splitlines() if line.startswith("Tests:")
                 for name in line.removeprefix("Tests:").replace(",", " ").split()]
        self.assertIn("play", tests)
        for name in tests:
            if name == "one-version":
                continue
            with self.subTest(test=name):
                scratch = pathlib.Path(tempfile.mkdtemp(prefix=f"autopkgtest-{name}-",
                                                        dir=SCRATCH))
                # autopkgtest fails a test that writes to standard error, as this does.
                said = subprocess.run(
                    ["unshare", "--mount", "sh", "-c",
                     'mount -t overlay overlay -o "lowerdir=$1/usr:/usr" /usr && exec "$2"',
                     "sh", self.unpacked, CLONE / "debian/tests" / name],
                    cwd=CLONE, env=dict(os.environ, AUTOPKGTEST_TMP=str(scratch)),
                    capture_output=True, text=True, timeout=300)
                self.assertEqual((said.returncode, said.stderr), (0, ""), said.stdout)

    def test_version_and_date_come_from_the_changelog(self):
        """The changelog's newest entry is the only place the version and the date are
        written: the manual pages and the solver take theirs from it."""
        changelog = CLONE / "debian/changelog"

        def field(name):
            return run("dpkg-parsechangelog", "-l", changelog, "-S", name).strip()

        version = field("Version")
        day = email.utils.parsedate_to_datetime(field("Date")).date().isoformat()
        for page in PROGRAM_FILES:
            with self.subTest(page=page):
                text = gzip.decompress(
                    (self.unpacked / f"usr/share/man/man6/{page}.6.gz").read_bytes()).decode()
                self.assertEqual(text.splitlines()[0],
                                 f'.TH {page.upper()} 6 {day} "Vantu Game {version}" "Games"')
        said = run(self.unpacked / "usr/games/vantu-solve", "--version")
        self.assertEqual(said, f"vantu-solve {version}\n")
        metainfo = self.unpacked / f"usr/share/metainfo/{ARGS.app_id}.metainfo.xml"
        release = ET.parse(metainfo).getroot().find("releases/release")
        self.assertEqual((release.get("version"), release.get("date")), (version, day))

    def test_debian_flags_reach_every_compile_and_link(self):
        """dpkg-buildflags decides optimisation and hardening; nothing of ours may drop a flag
        or add an optimisation level of its own."""
        env = dict(os.environ, DEB_BUILD_MAINT_OPTIONS="hardening=+all")

        def flags(name):
            return run("dpkg-buildflags", "--get", name, cwd=CLONE, env=env).split()

        compile_flags = flags("CXXFLAGS") + flags("CPPFLAGS")
        link_flags = flags("LDFLAGS")
        lines = self.build_output.splitlines()
        compiles = [l for l in lines if re.search(r"/c\+\+ .* -c \S+\.cpp$", l)]
        links = [l for l in lines if re.search(r"/c\+\+ .* -o (vantu-game|vantu-solve) ", l)]
        self.assertGreater(len(compiles), 20)
        self.assertEqual(len(links), 2, "the two programs' link lines")
        for line in compiles:
            source = line.rsplit(" ", 1)[1]
            self.assertEqual([f for f in compile_flags if f not in line.split()], [], source)
            # A newer compiler's new warning must not stop the distribution's build.
            self.assertNotIn("-Werror", line.split(), source)
            self.assertEqual(re.findall(r" -O[013s]\b", line), [], source)
        for line in links:
            self.assertEqual([f for f in link_flags if f not in line.split()], [], line)
        program = self.unpacked / "usr/lib/games/vantu-game/vantu-game"
        dynamic = run("readelf", "--dynamic", "--dyn-syms", "--wide", program)
        self.assertRegex(dynamic, r"Flags: NOW PIE")
        self.assertRegex(dynamic, r"__\w+_chk@", "no fortified function is called")
        self.assertEqual(len(list(SCRATCH.glob("vantu-game-dbgsym_*.deb"))), 1,
                         "the debug symbols go into their own package")

    def test_files_sit_where_debian_keeps_a_game(self):
        files = files_under(self.unpacked)
        for expected in ("usr/games/vantu-game", "usr/games/vantu-solve",
                         "usr/lib/games/vantu-game/vantu-game",
                         "usr/share/games/vantu-game/tiles.ppm",
                         "usr/share/games/vantu-game/vemo.ppm",
                         "usr/share/man/man6/vantu-game.6.gz",
                         "usr/share/man/man6/vantu-solve.6.gz",
                         "usr/share/doc/vantu-game/copyright",
                         f"usr/share/applications/{ARGS.app_id}.desktop",
                         f"usr/share/metainfo/{ARGS.app_id}.metainfo.xml",
                         "usr/share/icons/hicolor/64x64/apps/vantu-game.png"):
            self.assertIn(expected, files)
        self.assertEqual([f for f in files if f.startswith(("usr/bin/", "usr/libexec/"))], [])
        entries = desktop_entries(self.unpacked / f"usr/share/applications/{ARGS.app_id}.desktop")
        # /usr/games is on every Debian desktop's search path.
        self.assertEqual(entries["Exec"], "vantu-game")
        self.assertEqual(entries["StartupWMClass"], "vantu-game")
        for page in PROGRAM_FILES:
            with self.subTest(page=page):
                text = gzip.decompress(
                    (self.unpacked / f"usr/share/man/man6/{page}.6.gz").read_bytes())
                lint = subprocess.run(["groff", "-ww", "-z", "-man", "-t"], input=text,
                                      capture_output=True, timeout=30)
                self.assertEqual((lint.returncode, lint.stderr), (0, b""))
        copyright_file = (self.unpacked / "usr/share/doc/vantu-game/copyright").read_text()
        self.assertIn("License: Expat", copyright_file)

    def test_depends_prefers_the_maintained_sdl_and_names_nothing_twice(self):
        """apt fills a bare libsdl1.2debian with the classic SDL 1.2; the game is made for
        sdl12-compat, whose shim Provides libsdl1.2debian (= 1.2.15-1), so the shim comes
        first, and no other clause may name SDL again (dpkg would then drop the choice)."""
        fields = {f: run("dpkg-deb", "-f", self.deb, f).strip()
                  for f in ("Package", "Section", "Depends")}
        self.assertEqual((fields["Package"], fields["Section"]), ("vantu-game", "games"))
        clauses = [c.strip() for c in fields["Depends"].split(",")]
        self.assertIn("libsdl1.2-compat-shim | libsdl1.2debian (>= 1.2.15)", clauses)
        names = [re.match(r"[a-z0-9.+-]+", alt.strip()).group(0)
                 for c in clauses for alt in c.split("|")]
        self.assertEqual(sorted(set(names)), sorted(names), fields["Depends"])
        self.assertEqual(subprocess.run(
            ["dpkg", "--compare-versions", "1.2.15-1", "ge", "1.2.15"]).returncode, 0)

    def test_apt_installs_the_package_with_the_shim(self):
        """What apt would install on a system that has no SDL yet: the status of this one
        without any libsdl package and whatever needs one."""
        policy = run("apt-cache", "policy", "libsdl1.2-compat-shim")
        if "Candidate:" not in policy or "Candidate: (none)" in policy:
            self.skipTest("apt knows no libsdl1.2-compat-shim here (no package lists)")
        stanzas = pathlib.Path("/var/lib/dpkg/status").read_text().split("\n\n")
        kept = [s for s in stanzas
                if not s.startswith("Package: libsdl") and "libsdl" not in
                next((l for l in s.splitlines() if l.startswith("Depends:")), "")]
        status = SCRATCH / "status-without-sdl"
        status.write_text("\n\n".join(kept))
        plan = run("apt-get", "install", "-s", "-o", f"Dir::State::status={status}",
                   str(self.deb))
        installed = [line.split()[1] for line in plan.splitlines() if line.startswith("Inst ")]
        self.assertIn("libsdl1.2-compat-shim", installed, plan)
        self.assertNotIn("libsdl1.2debian", installed, plan)

    def test_unpacked_launchers_run_from_the_games_path(self):
        games = self.unpacked / "usr/games"
        path = f"{games}:/usr/bin:/bin"
        elsewhere = SCRATCH / "elsewhere"
        elsewhere.mkdir(exist_ok=True)
        status, wm_class = play_and_quit(["vantu-game"], elsewhere, "unpacked package",
                                         path=path)
        self.assertEqual((status, wm_class), (0, "vantu-game"))
        checked = run("vantu-solve", "--check", "R R U U R U", env=dict(os.environ, PATH=path))
        self.assertIn("score 6", checked)


def main():
    global ARGS
    parser = argparse.ArgumentParser()
    parser.add_argument("--source", required=True)
    parser.add_argument("--app-id", required=True)
    parser.add_argument("--icon-sizes", type=int, nargs="+", required=True)
    ARGS, rest = parser.parse_known_args()
    unittest.main(argv=[sys.argv[0], "-v"] + rest)


if __name__ == "__main__":
    main()
