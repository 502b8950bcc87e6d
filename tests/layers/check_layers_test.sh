#!/usr/bin/env bash
# Cases of the layer check on small trees: each case writes a few files, runs the check and
# compares its exit status and the file it names.
set -u
check=${1:?path of check_layers.sh}
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
failures=0

# run_case NAME WANT_STATUS WANT_TEXT RULES FILE=CONTENT...
run_case() {
  local name=$1 want=$2 text=$3 rules=$4
  shift 4
  rm -rf "$tmp/src"
  mkdir -p "$tmp/src/low" "$tmp/src/high"
  printf '%b' "$rules" >"$tmp/rules"
  local entry
  for entry in "$@"; do
    mkdir -p "$(dirname "$tmp/src/${entry%%=*}")"
    printf '%b' "${entry#*=}" >"$tmp/src/${entry%%=*}"
  done
  local out status
  out=$(bash "$check" "$tmp/src" "$tmp/rules" 2>&1)
  status=$?
  if [[ $status != "$want" || $out != *"$text"* ]]; then
    echo "FAIL $name: status $status (want $want), output: $out"
    failures=$((failures + 1))
  else
    echo "ok   $name"
  fi
}

rules='low:\nhigh: low\n'
run_case "downward and own-folder includes pass" 0 "every include follows" "$rules" \
  'high/a.cpp=#include "low/b.h"\n#include "a.h"\n#include "high/a.h"\n#include <vector>\n' \
  'low/b.h=#include "low/c.h"\n'
run_case "an upward include fails" 1 "low/b.cpp includes high/a.h" "$rules" \
  'low/b.cpp=#include "low/b.h"\n  #  include "high/a.h"  // why\n'
run_case "the entry point may include anything" 0 "every include follows" "$rules" \
  'main.cpp=#include "high/a.h"\n#include "low/b.h"\n'
run_case "a known exception passes" 0 "every include follows" "${rules}except low/b.cpp -> high/a.h\n" \
  'low/b.cpp=#include "high/a.h"\n'
run_case "a known exception covers only its own file" 1 "low/c.cpp includes high/a.h" \
  "${rules}except low/b.cpp -> high/a.h\n" \
  'low/b.cpp=#include "high/a.h"\n' 'low/c.cpp=#include "high/a.h"\n'
run_case "an exception that no longer occurs fails" 1 "no longer occurs" "${rules}except low/b.cpp -> high/a.h\n" \
  'low/b.cpp=#include "low/b.h"\n'
run_case "a folder without a rule fails" 1 "has no rule line" "$rules" \
  'extra/x.cpp=#include "low/b.h"\n'
run_case "a line the rules cannot read fails" 2 "cannot read" "${rules}low may include high\n" \
  'low/b.cpp=\n'

units='low:\nhigh: low\nlow.top: low high\nunit low.top: low/menu.h low/menu.cpp\n'
run_case "a named unit may include what its rule names" 0 "every include follows" "$units" \
  'low/menu.h=\n' 'low/menu.cpp=#include "high/a.h"\n#include "low/menu.h"\n#include "low/b.h"\n' 'low/b.h=\n'
run_case "a folder may not include a unit above it in the same folder" 1 "low/b.cpp includes low/menu.h" "$units" \
  'low/menu.h=\n' 'low/menu.cpp=\n' 'low/b.cpp=#include "low/menu.h"\n'
run_case "a unit naming a missing file fails" 1 "does not exist" "$units" 'low/menu.h=\n'

[[ $failures == 0 ]] || { echo "$failures case(s) failed"; exit 1; }
