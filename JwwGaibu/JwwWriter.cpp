// The output buffer and the one pass that turns it into the exchange file.
#include <algorithm>
#include <cstring>
#include <filesystem>
#include <memory>
#include <utility>

#include "JwwGaibu/JwwGaibu.h"
#include "JwwGaibu/internal/JwwFile.h"
#include "JwwGaibu/internal/JwwModelStore.h"
#include "JwwGaibu/internal/JwwOutBuffer.h"
#include "JwwGaibu/internal/JwwOutState.h"
#include "JwwGaibu/internal/JwwPages.h"
#include "JwwGaibu/internal/JwwTextBytes.h"

namespace JwwGaibu {

TJwwOutStore OutStore;

namespace {

// The most bytes one buffered line keeps.
constexpr std::size_t kMaxLine = 255;

bool EndsWithQuote(std::string_view line) noexcept {
  return !line.empty() && line.back() == '"';
}

// Every line's bytes are followed in its byte block by CR LF, which is no part of its
// text, so lines that lie one after the other go to the file as they stand, in runs
// as long as a byte block.
constexpr std::string_view kLineEnd = "\r\n";

// Without a join every line stands as it is in its block: the blocks are the file.
void PutBlocksWhole(TJwwFile& file) noexcept {
  const TJwwOutStore& b = OutStore;
  for (const TJwwByteBlock& block : b.ByteBlocks) {
    const char* const used = &block == &b.ByteBlocks.back() ? b.Free : block.Used;
    file.Put(std::string_view(block.Bytes, static_cast<std::size_t>(used - block.Bytes)));
  }
}

// The host reads everything after a double quote as one token, so a line ending in
// one takes the next buffered line as its tail: both become one line of the file.
void WriteLines(TJwwFile& file) noexcept {
  const std::int32_t count = OutStore.Sizes.Count();
  if (count == 0) {
    file.Put("hq\r\n");
    return;
  }
  if (OutStore.QuoteEnds == 0) {
    PutBlocksWhole(file);
    return;
  }
  // The next bytes of the file, not yet put.
  const char* run = nullptr;
  const char* runEnd = nullptr;
  auto append = [&](std::string_view line, bool lineEnd) {
    if (line.data() != runEnd) {
      file.Put(std::string_view(run, static_cast<std::size_t>(runEnd - run)));
      run = line.data();
    }
    runEnd = line.data() + line.size() + (lineEnd ? kLineEnd.size() : 0);
  };
  // A line that ends with a quote takes no line end, and the next line is its tail
  // whatever that one ends with; so a file that ends with such a line ends with the
  // quote. The lines are walked where they lie, so writing needs no memory.
  bool tail = false;
  TJwwLineCursor cursor;
  for (std::int32_t i = 0; i < count; ++i) {
    const std::string_view line = OutLineAt(cursor, i);
    const bool head = !tail && EndsWithQuote(line);
    append(line, !head);
    tail = head;
  }
  file.Put(std::string_view(run, static_cast<std::size_t>(runEnd - run)));
}

}  // namespace

// Lines are formatted straight into these: blocks from the heap while the text is
// small, then runs of pages, which the system faults in huge pages rather than in
// hundreds of small ones, and which reach the file in a few large writes. A huge page
// is zeroed whole when first touched, which costs as much as faulting some 90 small
// pages: the runs begin once the text is large enough that they fill.
constexpr std::size_t kHeapByteBlock = 64 * 1024;
constexpr std::size_t kHeapBlocks = 4;
constexpr std::size_t kByteRun = kJwwPageRunAlign;

// The first kHeapBlocks blocks come from the heap, the later ones are runs of pages.
constexpr bool IsPagedBlock(std::size_t index) noexcept {
  return index >= kHeapBlocks;
}

char* ReserveOutLine(std::size_t room) {
  TJwwOutStore& b = OutStore;
  const std::size_t need = room + kLineEnd.size();
  if (static_cast<std::size_t>(b.End - b.Free) < need) {
    const bool paged = IsPagedBlock(b.ByteBlocks.size());
    const std::size_t size = std::max(need, paged ? kByteRun : kHeapByteBlock);
    ReserveOneMore(b.ByteBlocks);
    // Every byte is written before it is read: no zero-fill.
    char* const begin =
        paged ? static_cast<char*>(TakeJwwPages(size)) : static_cast<char*>(::operator new(size));
    b.ByteBlocks.push_back({begin, size, begin, b.Sizes.Count()});
    if (b.ByteBlocks.size() > 1) b.ByteBlocks[b.ByteBlocks.size() - 2].Used = b.Free;
    b.Free = begin;
    b.End = b.Free + size;
  }
  return b.Free;
}

void CommitOutLine(const char* end) {
  TJwwOutStore& b = OutStore;
  // Cut where a character ends: a lead byte without its tail would be lost anyway.
  const std::size_t length =
      JwwCharCut(std::string_view(b.Free, static_cast<std::size_t>(end - b.Free)), kMaxLine);
  AddToFill(b.Sizes) = static_cast<std::uint8_t>(length);
  b.QuoteEnds += length != 0 && b.Free[length - 1] == '"' ? 1 : 0;
  std::memcpy(b.Free + length, kLineEnd.data(), kLineEnd.size());
  b.Free += length + kLineEnd.size();
}

void AddOutLine(std::string_view text) {
  const std::size_t length = JwwCharCut(text, kMaxLine);
  char* const p = ReserveOutLine(length);
  if (length != 0) std::memcpy(p, text.data(), length);
  CommitOutLine(p + length);
}

std::string_view OutLineAt(TJwwLineCursor& cursor, std::int32_t i) noexcept {
  const TJwwOutStore& b = OutStore;
  if (cursor.Next == nullptr || i < cursor.Line) cursor = {0, 0, b.ByteBlocks.front().Bytes};
  // A line lies in the last block that begins at or before it: blocks that a reserve
  // began but no line went into begin with the same line as the block after them.
  while (cursor.Block + 1 < b.ByteBlocks.size() && b.ByteBlocks[cursor.Block + 1].FirstLine <= i) {
    const TJwwByteBlock& next = b.ByteBlocks[++cursor.Block];
    cursor.Line = next.FirstLine;
    cursor.Next = next.Bytes;
  }
  for (; cursor.Line < i; ++cursor.Line) cursor.Next += b.Sizes[cursor.Line] + kLineEnd.size();
  return {cursor.Next, b.Sizes[i]};
}

std::int32_t TJwwOutBuffer::Count() const noexcept {
  return OutStore.Sizes.Count();
}

TJwwOutLine TJwwOutBuffer::operator[](std::int32_t i) const noexcept {
  return {OutLineAt(OutStore.Read, i)};
}

// What the emitters noted of this buffer's settings goes with its lines.
void TJwwOutBuffer::Release() noexcept {
  ForgetOutState();
  TJwwOutStore& b = OutStore;
  ReleaseList(b.Sizes);
  for (std::size_t i = 0; i < b.ByteBlocks.size(); ++i) {
    const TJwwByteBlock& block = b.ByteBlocks[i];
    if (IsPagedBlock(i)) {
      GiveBackJwwPages(block.Bytes, block.Size);
    } else {
      ::operator delete(block.Bytes);
    }
  }
  std::vector<TJwwByteBlock>().swap(b.ByteBlocks);
  b.Free = nullptr;
  b.End = nullptr;
  b.QuoteEnds = 0;
  b.Read = {};
}

// The host finds the whole new file, or no file (or its own) when it cannot be
// written; a cut one, whose last line might still read as a segment, only when the
// system refuses to write and to remove it alike (PartWritten).
TJwwSaveResult WriteJwwFile(const std::filesystem::path& path) {
  switch (ReplaceJwwFile(path, WriteLines, TJwwFileRole::Handover)) {
    case TJwwFault::None:
      return TJwwSaveResult::Saved;
    case TJwwFault::NoSpace:
      return TJwwSaveResult::NoSpace;
    case TJwwFault::NotWritable:
      return TJwwSaveResult::NotWritable;
    case TJwwFault::InUse:
      return TJwwSaveResult::InUse;
    case TJwwFault::PartWritten:
      return TJwwSaveResult::PartWritten;
    default:
      return TJwwSaveResult::Failed;
  }
}

bool SaveJwwFile(const std::filesystem::path& path) {
  return WriteJwwFile(path) == TJwwSaveResult::Saved;
}

}  // namespace JwwGaibu
