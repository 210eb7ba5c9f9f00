#!/usr/bin/env bash
# Fails when a source file includes a header of a layer above its own. Run by CTest over src/:
#   tools/check_layers.sh <source folder>
# The layers, lowest first; a folder not named here belongs to the layer of its parent (model/numfmt
# to model, layout/chart to layout, render/pdf and render/chart to render). A folder that belongs to
# no layer is reported too, so that a new one gets its place before it gets code.
set -euo pipefail
layers="core model formula formula/functions edit io io/xlsx layout render templates cli"

source_dir="${1:?usage: check_layers.sh <source folder>}"
cd "$source_dir"

find . -type f \( -name '*.h' -o -name '*.cpp' \) -print0 | sort -z | xargs -0 awk -v layers="$layers" '
  BEGIN { count = split(layers, names, " "); for (i = 1; i <= count; ++i) rank[names[i]] = i }
  function folderOf(path) {
    sub(/^\.\//, "", path)
    if (index(path, "/") == 0) return ""
    sub(/\/[^\/]*$/, "", path)
    return path
  }
  function rankOf(folder) {
    while (folder != "") {
      if (folder in rank) return rank[folder]
      if (index(folder, "/") == 0) return 0
      sub(/\/[^\/]*$/, "", folder)
    }
    return 0
  }
  FNR == 1 {
    file = FILENAME; sub(/^\.\//, "", file)
    own = rankOf(folderOf(file))
    if (!own) { print file ": folder " folderOf(file) " belongs to no layer"; failed = 1 }
  }
  own && /^[ \t]*#[ \t]*include[ \t]*"/ {
    header = $0; sub(/^[^"]*"/, "", header); sub(/".*/, "", header)
    if (index(header, "/") == 0) next  # a header beside the file
    target = rankOf(folderOf(header))
    if (!target) {
      print file ":" FNR ": includes " header ", whose folder belongs to no layer"; failed = 1
    } else if (target > own) {
      print file ":" FNR ": includes " header " from " names[target] ", above its own layer " names[own]; failed = 1
    }
  }
  END {
    if (failed) exit 1
    print "every include points to its own layer or one below"
  }' || exit 1
