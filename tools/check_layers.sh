#!/usr/bin/env bash
# Fails when a source file includes a header of a layer above its own, or of a layer beside it. Run by
# CTest over src/:
#   tools/check_layers.sh <source folder>
# The layers, lowest first; layers joined by "," stand side by side and may not include each other (the
# XLSX reader and writer, the screen and print painters). A folder not named here belongs to the layer
# of its parent (model/numfmt to model, layout/chart to layout). A folder that belongs to no layer is
# reported too, so that a new one gets its place before it gets code. The library targets of
# CMakeLists.txt follow the same order, so that a call up the layers fails to link as well.
set -euo pipefail
layers="core model formula formula/functions edit io/common io/xml io/native,io/csv io/xmldata io/xlsx
io/xlsx/package io/xlsx/read,io/xlsx/write io layout render/cell render/pdf render/chart render/screen,render/print
templates cli"

source_dir="${1:?usage: check_layers.sh <source folder>}"
cd "$source_dir"

find . -type f \( -name '*.h' -o -name '*.cpp' \) -print0 | sort -z | xargs -0 awk -v layers="$layers" '
  BEGIN {
    count = split(layers, ranks, /[ \n]+/)
    for (i = 1; i <= count; ++i) {
      siblings = split(ranks[i], names, ",")
      for (j = 1; j <= siblings; ++j) rank[names[j]] = i
    }
  }
  function folderOf(path) {
    sub(/^\.\//, "", path)
    if (index(path, "/") == 0) return ""
    sub(/\/[^\/]*$/, "", path)
    return path
  }
  # The layer a folder belongs to, or "" when none.
  function layerOf(folder) {
    while (folder != "") {
      if (folder in rank) return folder
      if (index(folder, "/") == 0) return ""
      sub(/\/[^\/]*$/, "", folder)
    }
    return ""
  }
  FNR == 1 {
    file = FILENAME; sub(/^\.\//, "", file)
    own = layerOf(folderOf(file))
    if (own == "") { print file ": folder " folderOf(file) " belongs to no layer"; failed = 1 }
  }
  own != "" && /^[ \t]*#[ \t]*include[ \t]*"/ {
    header = $0; sub(/^[^"]*"/, "", header); sub(/".*/, "", header)
    if (index(header, "/") == 0) next  # a header beside the file
    target = layerOf(folderOf(header))
    if (target == "") {
      print file ":" FNR ": includes " header ", whose folder belongs to no layer"; failed = 1
    } else if (rank[target] > rank[own]) {
      print file ":" FNR ": includes " header " from " target ", above its own layer " own; failed = 1
    } else if (rank[target] == rank[own] && target != own) {
      print file ":" FNR ": includes " header " from " target ", beside its own layer " own; failed = 1
    }
  }
  END {
    if (failed) exit 1
    print "every include points to its own layer or one below"
  }' || exit 1
