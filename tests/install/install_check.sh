#!/usr/bin/env bash
# An install into a temporary prefix: the binary runs (--version), the man page renders without a
# warning, the README comes along, and every option that a --help lists is in the man page.
# Usage: bash install_check.sh CMAKE BUILD_DIR
set -euo pipefail
CMAKE=$1 BUILD=$2
PREFIX=$(mktemp -d "${TMPDIR:-/tmp}/kob-install-XXXXXX")
trap 'rm -rf "$PREFIX"' EXIT
fail() { echo "FAIL: $*"; exit 1; }

"$CMAKE" --install "$BUILD" --prefix "$PREFIX" >"$PREFIX/install.log" || { cat "$PREFIX/install.log"; fail "install"; }
BIN=$PREFIX/bin/kobaltine
PAGE=$PREFIX/share/man/man1/kobaltine.1
[[ -x $BIN ]] || fail "no bin/kobaltine"
[[ -f $PAGE ]] || fail "no share/man/man1/kobaltine.1"
[[ -f $PREFIX/share/doc/kobaltine/README.md ]] || fail "no share/doc/kobaltine/README.md"

version=$("$BIN" --version)
[[ $version =~ ^kobaltine\ [0-9]+\.[0-9]+\.[0-9]+$ ]] || fail "--version says '$version'"

# man-db hands groff's warnings (-w all) to standard error.
export LANG=C.UTF-8 LC_ALL=C.UTF-8 MANWIDTH=80
man --warnings=all -l "$PAGE" >"$PREFIX/page.txt" 2>"$PREFIX/warnings.txt" || fail "man -l failed: $(cat "$PREFIX/warnings.txt")"
[[ -s $PREFIX/warnings.txt ]] && fail "man -l warns: $(cat "$PREFIX/warnings.txt")"
for section in NAME SYNOPSIS DESCRIPTION OPTIONS KEYS FILES "EXIT STATUS" ENVIRONMENT; do
  grep -q "^$section" "$PREFIX/page.txt" || fail "the page has no $section section"
done
grep -qF "$version" "$PREFIX/page.txt" || fail "the page does not name $version"

# Every option that the help of the editor and of its commands names is described on the page.
for cmd in "" play export; do
  # shellcheck disable=SC2086 # no command word for the editor itself
  for opt in $("$BIN" $cmd --help | grep -o -- '--[a-z][a-z-]*' | sort -u); do
    grep -q -- "$opt" "$PREFIX/page.txt" || fail "the man page lacks ${cmd:+$cmd }$opt"
  done
done
echo "ok: install into a temporary prefix"
