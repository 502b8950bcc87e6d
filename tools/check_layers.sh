#!/usr/bin/env bash
# Checks every `#include "folder/file.h"` under a source tree against the layer rules. Every file
# belongs to a unit: its folder, unless a "unit NAME: files..." line puts it in a named part of
# its folder (a folder's dialogs above all engines, say). A unit may include its own files and
# those of the units its rule line names, nothing else. Files directly in the tree's root (the
# entry point) may include anything. A known exception is one exact
# "file -> header" pair; an exception that no longer occurs is an error too, so the list only shrinks.
# Usage: check_layers.sh SRC_DIR RULES_FILE
set -u
src=${1:?source folder}
rules=${2:?rules file}

declare -A allowed=() known=() seen=() unit_of=()
status=0
while IFS= read -r line; do
  line=${line%%#*}
  [[ $line =~ ^[[:space:]]*$ ]] && continue
  if [[ $line =~ ^except[[:space:]]+([^[:space:]]+)[[:space:]]+-\>[[:space:]]+([^[:space:]]+)[[:space:]]*$ ]]; then
    known["${BASH_REMATCH[1]} -> ${BASH_REMATCH[2]}"]=1
  elif [[ $line =~ ^unit[[:space:]]+([a-z_0-9.]+):(.*)$ ]]; then
    for member in ${BASH_REMATCH[2]}; do
      unit_of[$member]=${BASH_REMATCH[1]}
      [[ -f $src/$member ]] || { echo "$rules: the unit ${BASH_REMATCH[1]} names $member, which does not exist" >&2; status=1; }
    done
  elif [[ $line =~ ^([a-z_0-9.]+):(.*)$ ]]; then
    allowed[${BASH_REMATCH[1]}]=" ${BASH_REMATCH[2]} "
  else
    echo "$rules: cannot read the line: $line" >&2
    exit 2
  fi
done <"$rules"

while IFS= read -r -d '' file; do
  rel=${file#"$src"/}
  [[ $rel == */* ]] || continue
  unit=${unit_of[$rel]:-${rel%%/*}}
  if [[ -z ${allowed[$unit]+set} ]]; then
    echo "$rel: the unit $unit has no rule line in $rules" >&2
    status=1
    continue
  fi
  while IFS= read -r inc; do
    [[ $inc == */* ]] || continue
    target=${unit_of[$inc]:-${inc%%/*}}
    [[ $target == "$unit" ]] && continue
    [[ ${allowed[$unit]} == *" $target "* ]] && continue
    pair="$rel -> $inc"
    if [[ -n ${known[$pair]+set} ]]; then
      seen[$pair]=1
      continue
    fi
    echo "$rel includes $inc: $unit may not include $target (see $rules)" >&2
    status=1
  done < <(sed -n 's/^[[:space:]]*#[[:space:]]*include[[:space:]]*"\([^"]*\)".*/\1/p' "$file")
done < <(find "$src" -type f \( -name '*.h' -o -name '*.cpp' \) -print0 | sort -z)

for pair in "${!known[@]}"; do
  if [[ -z ${seen[$pair]+set} ]]; then
    echo "$rules: the exception \"$pair\" no longer occurs; remove it" >&2
    status=1
  fi
done
[[ $status == 0 ]] && echo "layers: every include follows $rules"
exit $status
