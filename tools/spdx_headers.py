#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-2.0-or-later
# SPDX-FileCopyrightText: the Glimmervoxhaven authors
"""Adds the SPDX lines to every committed file that can take a comment and has
none yet: the licence (the magazine's content CC-BY-SA-4.0, the metainfo
CC0-1.0, the rest GPL-2.0-or-later) and the copyright of the Glimmervoxhaven
authors. Files that cannot take a comment are covered by .reuse/dep5; `reuse
lint` checks the whole. Run from anywhere: python3 tools/spdx_headers.py"""
import fnmatch
import re
import os
import subprocess
import sys

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
COPYRIGHT = "the Glimmervoxhaven authors"

# The magazine's content, as packaging/copyright states it.
CONTENT = ["assets/*", "src/content/intro_words.cpp", "tools/painter/scene.*", "tools/painter/composition.*",
           "tools/painter/landscape.*", "tools/painter/shore.*", "tools/painter/logo.*"]
METADATA = ["packaging/metainfo.xml.in"]
# What cannot take a comment (covered by .reuse/dep5) or is a licence text.
SKIP = ["LICENSE", "LICENSES/*", ".reuse/*", "assets/articles*/*", "tests/scenarios/*.expected/*",
        "tests/scenarios/*.txt", "*.json", "packaging/copyright", "packaging/changelog.in"]


def licence_of(path):
    if any(fnmatch.fnmatch(path, p) for p in METADATA):
        return "CC0-1.0"
    if any(fnmatch.fnmatch(path, p) for p in CONTENT):
        return "CC-BY-SA-4.0"
    return "GPL-2.0-or-later"


def style_of(path):
    """(line prefix, line suffix, where the lines go)."""
    name = os.path.basename(path)
    ext = os.path.splitext(name)[1]
    if ext in (".cpp", ".h", ".c", ".js"):
        return "// ", "", "top"
    if ext in (".md", ".html") or name.endswith(".xml.in"):
        return "<!-- ", " -->", "top"
    if name.endswith(".6.in"):
        return '.\\" ', "", "top"
    return "# ", "", "top"


def add_header(path):
    full = os.path.join(ROOT, path)
    with open(full, encoding="utf-8") as f:
        text = f.read()
    # (reuse reads a file's first 4 KiB: a header is at the top.)
    if re.search(r"^\W*SPDX-License-Identifier:", text[:4096], re.M):
        return False
    prefix, suffix, where = style_of(path)
    # REUSE-IgnoreStart
    lines = [f"{prefix}SPDX-License-Identifier: {licence_of(path)}{suffix}\n",
             f"{prefix}SPDX-FileCopyrightText: {COPYRIGHT}{suffix}\n"]
    # REUSE-IgnoreEnd
    body = text.splitlines(keepends=True)
    # After a #! line, an XML declaration or an HTML doctype, which must stay first.
    at = 1 if body and (body[0].startswith("#!") or body[0].startswith("<?xml")
                        or body[0].lower().startswith("<!doctype")) else 0
    body[at:at] = lines
    mode = os.stat(full).st_mode
    with open(full, "w", encoding="utf-8") as f:
        f.write("".join(body))
    os.chmod(full, mode)
    return True


def main():
    files = subprocess.run(["git", "-C", ROOT, "ls-files"], check=True, capture_output=True,
                           text=True).stdout.splitlines()
    changed = [p for p in files
               if not any(fnmatch.fnmatch(p, s) for s in SKIP) and os.path.isfile(os.path.join(ROOT, p))
               and add_header(p)]
    for path in changed:
        print(path)
    return 0


if __name__ == "__main__":
    sys.exit(main())
