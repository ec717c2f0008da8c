#!/usr/bin/env python3
"""Installs the game into a scratch prefix, builds and unpacks its .deb, checks both trees, and
plays each installed launcher under Xvfb until Q quits it."""

import argparse
import os
import pathlib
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

ARGS = None


def run(*cmd, **kw):
    """Runs a command; on failure raises with its output, which plain check=True hides."""
    result = subprocess.run(cmd, capture_output=True, text=True, timeout=60, **kw)
    if result.returncode != 0:
        raise AssertionError(f"{' '.join(map(str, cmd))} exited {result.returncode}\n"
                             f"{result.stdout}{result.stderr}")
    return result.stdout


def tree(root):
    return sorted(str(p.relative_to(root)) for p in root.rglob("*") if not p.is_dir())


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


def play_and_quit(launcher, x, cwd, out_dir, path):
    """Starts the launcher, waits for the game's window, presses Q; returns the exit status."""
    out_dir.mkdir()
    game, started, window = game_run.start_with_window(x, [launcher], cwd, out_dir, 15,
                                                       PATH=path)
    if window is None:
        ended = game_run.finish(game, started, out_dir, 0)
        raise AssertionError(f"{launcher}: no window appeared (status {ended.status})\n"
                             f"{ended.stdout.decode(errors='replace')}"
                             f"{ended.stderr.decode(errors='replace')}\n"
                             f"{x.health()}\nwindows on the display:\n{x.window_tree()}")
    try:
        run("xdotool", "windowfocus", "--sync", str(window), "key", "q", env=x.env())
    finally:
        ended = game_run.finish(game, started, out_dir, time.monotonic() - started + 10)
    if ended.status != 0:
        print(f"{launcher} exited {ended.status}:\n{ended.stdout.decode(errors='replace')}"
              f"{ended.stderr.decode(errors='replace')}", file=sys.stderr)
    return ended.status


class Installed(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.build = pathlib.Path(ARGS.build).resolve()
        cls.scratch = pathlib.Path(tempfile.mkdtemp(prefix="vantu-pkg-"))
        cls.addClassCleanup(shutil.rmtree, cls.scratch, ignore_errors=True)
        # A space in the prefix catches unquoted paths in the launcher.
        cls.prefix = cls.scratch / "my prefix"

        # cmake --install and cpack both rewrite the build folder's install_manifest.txt; keep
        # the developer's own one, which tells what a real install put where.
        manifest = cls.build / "install_manifest.txt"
        kept = manifest.read_bytes() if manifest.exists() else None
        try:
            run("cmake", "--install", cls.build, "--prefix", cls.prefix)
            run("cpack", "-G", "DEB", "--config", cls.build / "CPackConfig.cmake",
                "-B", cls.scratch / "deb", cwd=cls.build)
        finally:
            if kept is None:
                manifest.unlink(missing_ok=True)
            else:
                manifest.write_bytes(kept)
        debs = list((cls.scratch / "deb").glob("vantu-game_*.deb"))
        assert len(debs) == 1, f"cpack made {debs}"
        cls.deb = debs[0]
        cls.unpacked = cls.scratch / "unpacked"
        run("dpkg-deb", "-x", cls.deb, cls.unpacked)

    def test_layout_holds_program_pictures_and_launcher(self):
        p = self.prefix
        program = p / "libexec/vantu-game/vantu-game"
        launcher = p / "bin/vantu-game"
        for f in (program, launcher):
            self.assertTrue(f.is_file() and os.access(f, os.X_OK), f"{f} is not executable")
        self.assertTrue(launcher.read_text().startswith("#!/bin/sh\n"))
        for name in ("tiles.ppm", "vemo.ppm"):
            self.assertEqual((p / "share/vantu-game" / name).read_bytes(),
                             (self.build / "app" / name).read_bytes(), name)

    def test_desktop_entry_and_metainfo(self):
        desktop = self.prefix / "share/applications" / f"{ARGS.app_id}.desktop"
        entries = dict(line.split("=", 1) for line in desktop.read_text().splitlines()
                       if "=" in line)
        self.assertEqual(entries["Exec"], "vantu-game")
        self.assertEqual(entries["Icon"], "vantu-game")
        self.assertEqual(entries["Categories"], "Game;LogicGame;")

        metainfo = self.prefix / "share/metainfo" / f"{ARGS.app_id}.metainfo.xml"
        root = ET.parse(metainfo).getroot()
        self.assertEqual(root.findtext("id"), ARGS.app_id)
        self.assertEqual(root.findtext("launchable"), desktop.name)
        self.assertEqual(root.findtext("provides/binary"), "vantu-game")

        if shutil.which("desktop-file-validate"):
            run("desktop-file-validate", desktop)
        if shutil.which("appstreamcli"):
            run("appstreamcli", "validate", "--no-net", "--explain", metainfo)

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
        sheet = plain_picture.read(self.build / "app/tiles.ppm").rows()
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

    def test_deb_fields_and_contents(self):
        fields = {f: run("dpkg-deb", "-f", self.deb, f).strip()
                  for f in ("Package", "Section", "Maintainer", "Depends", "Description")}
        self.assertEqual(fields["Package"], "vantu-game")
        self.assertEqual(fields["Section"], "games")
        self.assertTrue(fields["Maintainer"] and fields["Description"])
        self.assertRegex(fields["Depends"], r"libsdl1\.2")
        # The package carries exactly what a prefix install puts down, under /usr.
        self.assertEqual(tree(self.unpacked), ["usr/" + f for f in tree(self.prefix)])

    def test_deb_brings_the_maintained_sdl(self):
        """apt fills a bare libsdl1.2debian with the classic SDL 1.2; the game is made for
        sdl12-compat, whose shim Provides libsdl1.2debian (= 1.2.15-1), so the shim comes first
        and no other clause may ask for more than it provides."""
        depends = run("dpkg-deb", "-f", self.deb, "Depends").strip()
        clauses = [c.strip() for c in depends.split(",")]
        self.assertIn("libsdl1.2-compat-shim | libsdl1.2debian (>= 1.2.15)", clauses)
        for clause in clauses:
            if clause.startswith("libsdl1.2debian"):
                with self.subTest(clause):
                    relation = clause.removeprefix("libsdl1.2debian").strip(" ()").split()
                    self.assertEqual(relation[0], ">=", clause)
                    # Exit status 0 when the shim's version satisfies the clause.
                    self.assertEqual(subprocess.run(
                        ["dpkg", "--compare-versions", "1.2.15-1", "ge", relation[1]]).returncode,
                        0, clause)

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
        status = self.scratch / "status-without-sdl"
        status.write_text("\n\n".join(kept))
        plan = run("apt-get", "install", "-s", "-o", f"Dir::State::status={status}",
                   str(self.deb))
        installed = [line.split()[1] for line in plan.splitlines() if line.startswith("Inst ")]
        self.assertIn("libsdl1.2-compat-shim", installed, plan)
        self.assertNotIn("libsdl1.2debian", installed, plan)

    def test_installed_launchers_start_and_quit(self):
        elsewhere = self.scratch / "elsewhere"
        elsewhere.mkdir(exist_ok=True)
        system_path = os.environ.get("PATH", "/usr/bin:/bin")
        with XServer(game_run.game_env(), screen="800x600x24") as x:
            cases = [
                ("prefix install, by full path", str(self.prefix / "bin/vantu-game"),
                 system_path),
                ("unpacked .deb, found on PATH", "vantu-game",
                 f"{self.unpacked / 'usr/bin'}:{system_path}"),
            ]
            for index, (label, launcher, path) in enumerate(cases):
                with self.subTest(label):
                    self.assertEqual(play_and_quit(launcher, x, elsewhere,
                                                   self.scratch / f"run{index}", path), 0)


def main():
    global ARGS
    parser = argparse.ArgumentParser()
    parser.add_argument("--build", required=True)
    parser.add_argument("--app-id", required=True)
    parser.add_argument("--icon-sizes", type=int, nargs="+", required=True)
    ARGS, rest = parser.parse_known_args()
    unittest.main(argv=[sys.argv[0], "-v"] + rest)


if __name__ == "__main__":
    main()
