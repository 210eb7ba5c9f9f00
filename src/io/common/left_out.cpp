// What an import left out of a file, as typed records.
#include "io/common/left_out.h"

#include <algorithm>

namespace brivane::io {

void appendUnique(std::vector<LeftOut>& list, LeftOut item) {
  if (std::find(list.begin(), list.end(), item) == list.end()) list.push_back(std::move(item));
}

}  // namespace brivane::io
