// Deflating the blocks of a part's text: each block as raw deflate data primed with the text before it,
// with the memory it takes (the text's buffer, the compressor and its output room) kept for the next
// block and the next part, on whichever thread deflates it.
#pragma once

#include <cstddef>
#include <string>

namespace brivane::io {

inline constexpr std::size_t kBlockBytes = 1'048'576;
inline constexpr std::size_t kDictionaryBytes = 32'768;  // deflate's whole window
// Blocks queued or being deflated at once for one part: a few keep the workers busy; more would only
// hold their text in memory.
inline constexpr std::size_t kMostBlocksInFlight = 4;

// An empty buffer with room for one block, a kept one when there is one. Its pages are taken as the
// text reaches them, so a block is gathered without growing.
std::string takeBlockBuffer();

// The block as raw deflate data: primed with the dictionary (the text before it), and ended by a sync
// flush (which leaves the stream open on a byte boundary) unless it is the last. The same text, level
// and dictionary give the same bytes on any thread. The text's buffer is kept for a later block.
std::string deflateBlock(std::string text, std::string dictionary, int level, bool last);

}  // namespace brivane::io
