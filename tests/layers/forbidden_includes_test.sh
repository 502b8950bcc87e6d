#!/usr/bin/env bash
# The real rules refuse the includes that would break the layers: each case adds one include to
# a file of a copy of src/, runs the check and expects it to fail naming that include. The copy
# as it stands must pass, so each failure is the added line's.
# Usage: forbidden_includes_test.sh CHECK_SCRIPT SRC_DIR RULES_FILE
set -u
check=${1:?path of check_layers.sh}
src=${2:?source folder}
rules=${3:?rules file}
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
cp -r "$src" "$tmp/src"
cp "$rules" "$tmp/rules"
failures=0

bash "$check" "$tmp/src" "$tmp/rules" >/dev/null 2>&1 || { echo "FAIL the unchanged tree does not pass"; exit 1; }

# FILE (below src/) and the HEADER it must not include.
cases=(
  "files/export_formats.cpp console/terminal.h"   # an exporter reaching the terminal port
  "files/html_page.h console/platform.h"
  "files/art_file.cpp console/console.h"          # an exporter reaching the pop-up kit
  "files/cell_raster.cpp ansi/trace.h"            # an exporter reaching an engine
  "console/text_screen.cpp console/platform.h"    # the screen model reaching the port
  "console/ansi_console.h console/file_access.h"
  "console/big5.cpp console/popups.h"             # the screen model reaching the kit
  "console/terminal.cpp console/popups.h"         # the port reaching the kit
  "core/main_loop.cpp app/program.h"              # the top engine reaching the commands
  "files/export_formats.cpp app/export_command.h" # an exporter reaching its command
)
for c in "${cases[@]}"; do
  read -r file header <<<"$c"
  cp "$src/$file" "$tmp/src/$file"
  printf '#include "%s"\n' "$header" >>"$tmp/src/$file"
  out=$(bash "$check" "$tmp/src" "$tmp/rules" 2>&1)
  status=$?
  cp "$src/$file" "$tmp/src/$file"
  if [[ $status != 1 || $out != *"$file includes $header"* ]]; then
    echo "FAIL $file -> $header: status $status, output: $out"
    failures=$((failures + 1))
  else
    echo "ok   $file -> $header refused"
  fi
done

[[ $failures == 0 ]] || { echo "$failures case(s) failed"; exit 1; }
