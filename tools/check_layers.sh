#!/usr/bin/env bash
# Fails when a source file includes a header of a layer that its own layer does not depend on, directly
# or through others: one above it, or one beside it. Run by CTest over src/ with the graph that CMake
# writes from the brivane_layer calls at the end of cmake/brivane.cmake (layers.txt in the build folder):
#   tools/check_layers.sh <layer table> <source folder>
# A line of the table: a layer's name, its folders and the layers it depends on, the last two joined by
# ",". A folder not named there belongs to the layer of its parent (model/numfmt to model, layout/chart
# to layout). A folder that belongs to no layer is reported too, so that a new one gets its place before
# it gets code. Both include forms are read: "..." always, <...> when its first folder is one of the
# project's own (a folder of the table, core/ or model/ say), so <vector> and <juce_core/...> pass by.
# The link check (layers.link.*) holds the calls to the same graph.
set -euo pipefail
usage="usage: check_layers.sh <layer table> <source folder>"
table="$(realpath "${1:?$usage}")"
source_dir="${2:?$usage}"
cd "$source_dir"

find . -type f \( -name '*.h' -o -name '*.cpp' \) -print0 | sort -z | xargs -0 awk -v table="$table" '
  BEGIN {
    while ((getline line < table) > 0) {
      fields = split(line, field, " ")
      if (fields == 0) continue
      name = field[1]
      folders = split(field[2], folder, ",")
      for (i = 1; i <= folders; ++i) {
        layerOfFolder[folder[i]] = name
        top = folder[i]; sub(/\/.*/, "", top)
        ownTop[top] = 1
      }
      shown[name] = folder[1]  # messages name a layer by its first folder
      layers[name] = 1
      if (fields >= 3) {
        count = split(field[3], dependency, ",")
        for (i = 1; i <= count; ++i) reaches[name, dependency[i]] = 1
      }
    }
    # What each layer reaches through the layers it depends on.
    for (via in layers)
      for (from in layers)
        if ((from, via) in reaches)
          for (to in layers)
            if ((via, to) in reaches) reaches[from, to] = 1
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
      if (folder in layerOfFolder) return layerOfFolder[folder]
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
  own != "" && /^[ \t]*#[ \t]*include[ \t]*["<]/ {
    header = $0; sub(/^[^"<]*["<]/, "", header); sub(/[">].*/, "", header)
    if (index(header, "/") == 0) next  # a header beside the file, or one of the system
    if ($0 ~ /^[ \t]*#[ \t]*include[ \t]*</) {
      top = header; sub(/\/.*/, "", top)
      if (!(top in ownTop)) next  # a library outside the project
    }
    target = layerOf(folderOf(header))
    if (target == "") {
      print file ":" FNR ": includes " header ", whose folder belongs to no layer"; failed = 1
    } else if (target != own && !((own, target) in reaches)) {
      where = ((target, own) in reaches) ? "above" : "beside"
      print file ":" FNR ": includes " header " from " shown[target] ", " where " its own layer " shown[own]
      failed = 1
    }
  }
  END {
    if (failed) exit 1
    print "every include points to its own layer or one it depends on"
  }' || exit 1
