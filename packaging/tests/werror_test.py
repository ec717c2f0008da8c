#!/usr/bin/env python3
"""Warnings stop our own builds and no one else's: -Werror comes only from the VANTU_WERROR
option, which is off unless asked for and on in every preset (so in ./test.sh, CI and
./play.sh). A distribution's build with a newer compiler shows a new warning and goes on."""

import argparse
import json
import re
import shutil
import subprocess
import sys
import tempfile
import unittest
from pathlib import Path

sys.dont_write_bytecode = True  # keep the source tree clean

ARGS = None
# The flag itself, not -Werror=format-security (the distribution's own) nor clang-format's
# --Werror.
WERROR = re.compile(r"(?<![-\w])-Werror(?![-=\w])")


def build_files(source):
    """The files that can put a flag on a compile line: CMake's, the presets, the scripts,
    debian/rules."""
    skip = {"build", ".git", "node_modules"}
    for path in sorted(source.rglob("*")):
        parts = path.relative_to(source).parts
        if parts[0] in skip or parts[0].startswith("obj-") or not path.is_file():
            continue
        if (path.name in ("CMakeLists.txt", "CMakePresets.json", "rules")
                or path.suffix in (".cmake", ".sh")):
            yield path


def preset_variables(presets, name):
    """The cache variables of a configure preset with those it inherits (its own win)."""
    preset = presets[name]
    variables = {}
    inherits = preset.get("inherits", [])
    for parent in [inherits] if isinstance(inherits, str) else inherits:
        variables = {**preset_variables(presets, parent), **variables}
    for key, value in preset.get("cacheVariables", {}).items():
        variables[key] = value["value"] if isinstance(value, dict) else value
    return variables


def compile_lines(source, *options):
    """The compile commands of a build of the game configured with `options` alone."""
    build = Path(tempfile.mkdtemp(prefix="vantu-werror-"))
    try:
        subprocess.run(["cmake", "-S", source, "-B", build, "-DVANTU_BUILD_TESTS=OFF",
                        "-DCMAKE_EXPORT_COMPILE_COMMANDS=ON", *options],
                       check=True, capture_output=True, timeout=300)
        commands = json.loads((build / "compile_commands.json").read_text())
        return {entry["file"]: entry["command"] for entry in commands}
    finally:
        shutil.rmtree(build, ignore_errors=True)


class Werror(unittest.TestCase):
    def test_only_the_option_adds_it(self):
        source = Path(ARGS.source)
        found = []
        for path in build_files(source):
            for number, line in enumerate(path.read_text().splitlines(), 1):
                if WERROR.search(line):
                    found.append(f"{path.relative_to(source)}:{number}: {line.strip()}")
        top = (source / "CMakeLists.txt").read_text()
        guarded = re.search(
            r"^if\(VANTU_WERROR\)\n\s+target_compile_options\(vantu_options INTERFACE -Werror\)\n"
            r"endif\(\)$", top, re.M)
        self.assertIsNotNone(guarded, "the option no longer adds -Werror as it did")
        line = top[:guarded.start()].count("\n") + 2
        self.assertEqual(found, [f"CMakeLists.txt:{line}: "
                                 "target_compile_options(vantu_options INTERFACE -Werror)"])
        self.assertRegex(top, r'option\(VANTU_WERROR "[^"]*" OFF\)')

    def test_every_preset_turns_it_on(self):
        presets = json.loads((Path(ARGS.source) / "CMakePresets.json").read_text())
        configure = {p["name"]: p for p in presets["configurePresets"]}
        visible = [name for name, p in configure.items() if not p.get("hidden")]
        self.assertTrue(visible)
        for name in visible:
            with self.subTest(preset=name):
                self.assertEqual(preset_variables(configure, name).get("VANTU_WERROR"), "ON")

    def test_a_plain_build_has_no_werror_and_the_option_adds_it_everywhere(self):
        plain = compile_lines(ARGS.source)
        asked = compile_lines(ARGS.source, "-DVANTU_WERROR=ON")
        self.assertGreater(len(plain), 20)
        self.assertEqual(sorted(plain), sorted(asked))
        self.assertEqual([f for f, c in plain.items() if WERROR.search(c)], [])
        self.assertEqual([f for f, c in asked.items() if not WERROR.search(c)], [])


def main():
    global ARGS
    parser = argparse.ArgumentParser()
    parser.add_argument("--source", required=True)
    ARGS, rest = parser.parse_known_args()
    unittest.main(argv=[sys.argv[0], "-v"] + rest)


if __name__ == "__main__":
    main()
