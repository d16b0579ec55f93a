#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-2.0-or-later
# SPDX-FileCopyrightText: the Glimmervoxhaven authors
# The web site's credits: the page links credits.html, every link there reaches
# a file of the site, the LGPL-2.1 text is the whole licence, and the AdPlug and
# libbinio versions named are those of the sources the site was built from.
# usage: credits_test.sh WEB_DIR (the web build: its site/ and the sources it used)
set -u
site=$1/site
cache=$1/CMakeCache.txt
fail() { echo "FAIL: $*"; exit 1; }
[ -s "$site/credits.html" ] || fail "the site has no credits.html"
python3 - "$site" <<'PY' || exit 1
import html.parser, os, sys
site = sys.argv[1]
class Links(html.parser.HTMLParser):
    def __init__(self):
        super().__init__(); self.hrefs = []
    def handle_starttag(self, tag, attrs):
        if tag == "a": self.hrefs.append(dict(attrs).get("href"))
def links(name):
    parser = Links(); parser.feed(open(os.path.join(site, name), encoding="utf-8").read())
    return parser.hrefs
if "credits.html" not in links("index.html"):
    sys.exit("FAIL: index.html does not link credits.html")
hrefs = links("credits.html")
for href in hrefs:
    if not href or "://" in href or not os.path.isfile(os.path.join(site, href)):
        sys.exit(f"FAIL: credits.html links '{href}', which is not a file of the site")
for needed in ("licences/LGPL-2.1.txt", "licences/GPL-2.0.txt", "licences/CC-BY-SA-4.0.txt",
               "index.html"):
    if needed not in hrefs:
        sys.exit(f"FAIL: credits.html does not link {needed}")
PY
cmp -s "$site/licences/LGPL-2.1.txt" /usr/share/common-licenses/LGPL-2.1 || fail "the LGPL-2.1 text is not the whole licence"
for package in adplug libbinio; do
  [ $package = adplug ] && variable=GVH_ADPLUG_SOURCE_DIR || variable=GVH_BINIO_SOURCE_DIR
  dir=$(sed -n "s/^$variable:PATH=//p" "$cache")
  [ -d "$dir" ] || fail "the web build names no $package source ($variable in $cache)"
  version=$(dpkg-parsechangelog -l "$dir/debian/changelog" -SVersion)
  grep -qF "$package=$version" "$site/credits.html" ||
    fail "credits.html does not name $package $version, the source the site was built from"
done
echo "credits: all checks passed"
