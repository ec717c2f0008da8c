#!/usr/bin/env python3
"""The command lines of the README's Installing section, block by block, as the README test and
scripts/fresh_root.sh run them. As a program it prints one block's lines:

    python3 packaging/tests/readme_install.py README.md "package without tests"
"""

import sys
from pathlib import Path

# The section's blocks of command lines, in the order the README gives them.
BLOCKS = ("home install", "home uninstall", "package", "package without tests",
          "package tests", "package uninstall")


def blocks(readme):
    """{name: [command line, ...]} for each block of the Installing section."""
    text = Path(readme).read_text()
    section = text.split("\n## Installing\n", 1)[1].split("\n## ", 1)[0]
    found, current = [], []
    for line in section.splitlines():
        if line.startswith("    "):
            current.append(line.strip())
        elif current and line.strip() == "":
            continue
        elif current:
            found.append(current)
            current = []
    if current:
        found.append(current)
    if len(found) != len(BLOCKS):
        raise AssertionError(f"the Installing section has {len(found)} blocks of lines, not "
                             f"{len(BLOCKS)} ({', '.join(BLOCKS)}): {found}")
    return dict(zip(BLOCKS, found))


def main():
    if len(sys.argv) != 3 or sys.argv[2] not in BLOCKS:
        sys.exit(f"usage: {sys.argv[0]} README BLOCK, BLOCK one of: {', '.join(BLOCKS)}")
    print("\n".join(blocks(sys.argv[1])[sys.argv[2]]))


if __name__ == "__main__":
    main()
