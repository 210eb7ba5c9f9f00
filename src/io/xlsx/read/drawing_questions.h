// What the account of a package asks of a sheet's drawings, answered by scanning the part as it is
// inflated, with no tree: whether a drawing anchors anything, and which kinds of shapes a VML drawing
// holds. A drawing of any size costs its scan, and the part is inflated whole (charged and watched as
// a read of it would be) even when the answer comes early.
#pragma once

#include <string_view>

#include "io/xlsx/package/zip_reader.h"

namespace brivane::io {

// Whether the drawing at `path` anchors anything: its document element holds an element, or the part
// cannot be read (damaged, over the caps, a DOCTYPE, a refused encoding, not well formed), so it may
// hold anything.
bool drawingHasAnchor(ZipPackage& package, std::string_view path);

// What a VML drawing holds besides notes. A shape (its shape types are patterns, not shapes) is told by
// the object type its first client data names: a form control's, a note's, or anything else (no client
// data included), which is another drawing. A group is such a shape and holds shapes of its own.
struct VmlShapeKinds {
  bool controls = false;
  bool drawings = false;
};
// The kinds of the VML drawing at `path`; one that cannot be read counts as other drawings alone.
VmlShapeKinds vmlShapeKinds(ZipPackage& package, std::string_view path);

}  // namespace brivane::io
