#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-2.0-or-later
# SPDX-FileCopyrightText: the Glimmervoxhaven authors
# The bash completion as bash-completion runs it: option names, the values of
# --opl and --pictures (after '=' and as the next word), files for --headless.
#   tests/packaging/completion_test.sh COMPLETION-FILE
source "$(dirname "$0")/common.sh"
completion=$(realpath "$1")
main=/usr/share/bash-completion/bash_completion
[ -f "$main" ] || fail "bash-completion is not installed (./build.sh installs it)"
work=$(mktemp -d) && trap 'rm -rf "$work"' EXIT
touch "$work/tour.script" "$work/tune.wav"

complete_line() {  # the command line to complete, cursor at its end
  # The words as readline gives them: split at blanks, and "--opl=w" as
  # "--opl" "=" "w" ("=" is one of COMP_WORDBREAKS).
  (cd "$work" && bash --norc --noprofile -c '
    source "$1" && source "$2"
    line=$3
    read -r -a typed <<<"$line"
    [[ $line == *" " ]] && typed+=("")
    COMP_WORDS=()
    for word in "${typed[@]}"; do
      if [[ $word == --*=* ]]; then COMP_WORDS+=("${word%%=*}" "=" "${word#*=}"); else COMP_WORDS+=("$word"); fi
    done
    COMP_CWORD=$(( ${#COMP_WORDS[@]} - 1 )) COMP_LINE=$line COMP_POINT=${#line}
    _glimmervoxhaven glimmervoxhaven "${COMP_WORDS[COMP_CWORD]}" "${COMP_WORDS[COMP_CWORD-1]}" 2>/dev/null
    printf "%s\n" "${COMPREPLY[@]}" | LC_ALL=C sort' _ "$main" "$completion" "$1")
}
expect() {  # line expected-words...
  local line=$1; shift
  local got want
  got=$(complete_line "$line" | tr '\n' ' ')
  want=$(printf '%s\n' "$@" | LC_ALL=C sort | tr '\n' ' ')
  [ "$got" = "$want" ] || fail "completing '$line': got '$got', want '$want'"
}
expect "glimmervoxhaven --pic" --pictures=
expect "glimmervoxhaven --re" --record= --record-size=
expect "glimmervoxhaven --opl=" nuked woody
expect "glimmervoxhaven --opl=w" woody
expect "glimmervoxhaven --opl " nuked woody
expect "glimmervoxhaven --pictures=s" sixel sextants
expect "glimmervoxhaven --headless=t" tour.script tune.wav
expect "glimmervoxhaven --mute --ex" --exit-at-end --export-content=
echo "completion: all checks passed"
