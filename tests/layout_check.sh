#!/usr/bin/env bash
# The layers keep to their own includes: the tools and the picture layer use no
# front-end, a front-end uses only common/ and no other front-end, common/ uses
# no front-end (but main.cpp, which picks one), and the magazine sees only the
# virtual PC. Prints every include that breaks a rule; fails if there is one.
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
report "render/ includes a front-end" "$(includes src/render 'frontends/')"
report "the magazine includes the picture layer or a front-end" \
  "$(includes 'src/presentation src/menus src/reader src/services src/music src/content' '(frontends|render)/')"
report "common/ includes a front-end" \
  "$(includes src/frontends/common 'frontends/(window|terminal|headless|web)/' | grep -v '^src/frontends/common/main\.cpp:')"
for dir in src/frontends/*/; do
  name=$(basename "$dir")
  [ "$name" = common ] && continue
  report "$name/ includes another front-end" \
    "$(includes "$dir" 'frontends/' | grep -vE '"frontends/('"$name"'|common)/')"
done
exit $broken
