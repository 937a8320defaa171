// The output buffer's storage, the module's own: a tool reads the lines through
// OutLines and adds them through AddOutLine, or ReserveOutLine and CommitOutLine.
//
// The lines' bytes lie one after the other in byte blocks of their own (no heap
// string per line), never moved until the buffer is released, each line followed by a
// CR LF of the writer's that is no part of its text; beside them only each line's
// length, one byte a line. Where a line lies is found by walking the lengths from the
// start of its block.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

#include "JwwGaibu/JwwList.h"

namespace JwwGaibu {

struct TJwwByteBlock {
  char* Bytes;
  std::size_t Size;
  char* Used;              // the end of its lines, once a later block has begun
  std::int32_t FirstLine;  // the line its bytes begin with, when it holds any
};

// Where a line's bytes begin: line Line, in block Block, at Next; Next is null before
// the first line is found.
struct TJwwLineCursor {
  std::int32_t Line = 0;
  std::size_t Block = 0;
  const char* Next = nullptr;
};

struct TJwwOutStore {
  TJwwList<std::uint8_t> Sizes;  // each line's length
  std::vector<TJwwByteBlock> ByteBlocks;
  char* Free = nullptr;        // where the next line's bytes go, in the last byte block
  char* End = nullptr;         // the end of the last byte block
  std::int32_t QuoteEnds = 0;  // lines whose last byte is a double quote
  TJwwLineCursor Read;         // at the line OutLines[i] read last
};
extern TJwwOutStore OutStore;

// Line i's text, for 0 <= i < OutStore.Sizes.Count(): the lengths are walked from the
// cursor when it stands at or before line i in its block, else from the start of line
// i's block; the cursor is left at line i. Lines read in order cost a step each.
std::string_view OutLineAt(TJwwLineCursor& cursor, std::int32_t i) noexcept;

}  // namespace JwwGaibu
