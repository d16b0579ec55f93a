#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-2.0-or-later
# SPDX-FileCopyrightText: the Glimmervoxhaven authors
# The layers keep to their own includes: the tools, the text codecs and the
# picture layer use no front-end, a front-end uses only common/ and no other
# front-end, common/ uses no front-end, and the magazine sees only the virtual
# PC. Only src/main.cpp, the composition root, picks a front-end. Prints every
# include that breaks a rule; fails if there is one.
set -u
cd "${1:-$(dirname "$0")/..}" || exit 2
broken=0
report() {  # rule, grep output
  [ -z "$2" ] && return
  echo "$1:"; echo "$2" | sed 's/^/  /'
  broken=1
}
includes() { grep -rnE '^\s*#\s*include\s*"'"$2" $1 2>/dev/null; }

report "tools/ includes a front-end" "$(includes tools 'frontends/')"
report "text/ includes more than text/" "$(includes src/text '' | grep -v '"text/')"
report "render/ includes a front-end" "$(includes src/render 'frontends/')"
report "the magazine includes the text codecs, the picture layer or a front-end" \
  "$(includes 'src/presentation src/menus src/reader src/services src/music src/content' '(frontends|render|text)/')"
report "common/ includes a front-end" \
  "$(includes src/frontends/common 'frontends/(window|terminal|headless|web)/')"
for dir in src/frontends/*/; do
  name=$(basename "$dir")
  [ "$name" = common ] && continue
  report "$name/ includes another front-end" \
    "$(includes "$dir" 'frontends/' | grep -vE '"frontends/('"$name"'|common)/')"
done
exit $broken
