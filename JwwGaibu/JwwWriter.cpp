// The output buffer and the one pass that turns it into the exchange file.
#include <algorithm>
#include <cstring>
#include <filesystem>
#include <memory>
#include <utility>

#include "JwwGaibu/JwwFile.h"
#include "JwwGaibu/JwwGaibu.h"
#include "JwwGaibu/JwwModelStore.h"
#include "JwwGaibu/JwwPages.h"

namespace JwwGaibu {

// What of the output buffer only the file writer sees.
struct TJwwOutWriter {
  // Puts every byte block as it stands, when no line joins the next; false otherwise.
  static bool PutBlocksWhole(TJwwFile& file) noexcept {
    const TJwwOutBuffer& b = OutLines;
    if (b.QuoteEnds != 0) return false;
    for (const TJwwOutBuffer::TByteBlock& block : b.ByteBlocks) {
      const char* const used = &block == &b.ByteBlocks.back() ? b.Free : block.Used;
      file.Put(std::string_view(block.Bytes, static_cast<std::size_t>(used - block.Bytes)));
    }
    return true;
  }

  // f(text) for every line in order, walked where the lines lie: no entry is made, so
  // writing needs no memory.
  template <class F>
  static void WalkLines(F&& f) noexcept {
    TJwwOutBuffer::TLineCursor cursor;
    for (std::int32_t i = 0; i < OutLines.Count(); ++i) f(OutLines.NextLine(cursor, i));
  }
};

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

// The host reads everything after a double quote as one token, so a line ending in
// one takes the next buffered line as its tail: both become one line of the file.
void WriteLines(TJwwFile& file) noexcept {
  if (OutLines.Count() == 0) {
    file.Put("hq\r\n");
    return;
  }
  // Without a join every line stands as it is in its block: the blocks are the file.
  if (TJwwOutWriter::PutBlocksWhole(file)) return;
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
  // quote.
  bool tail = false;
  TJwwOutWriter::WalkLines([&](std::string_view line) {
    const bool head = !tail && EndsWithQuote(line);
    append(line, !head);
    tail = head;
  });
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
  TJwwOutBuffer& b = OutLines;
  const std::size_t need = room + kLineEnd.size();
  if (static_cast<std::size_t>(b.End - b.Free) < need) {
    const bool paged = IsPagedBlock(b.ByteBlocks.size());
    const std::size_t size = std::max(need, paged ? kByteRun : kHeapByteBlock);
    ReserveOneMore(b.ByteBlocks);
    // Every byte is written before it is read: no zero-fill.
    char* const begin =
        paged ? static_cast<char*>(TakeJwwPages(size)) : static_cast<char*>(::operator new(size));
    b.ByteBlocks.push_back({begin, size, begin, b.Count()});
    if (b.ByteBlocks.size() > 1) b.ByteBlocks[b.ByteBlocks.size() - 2].Used = b.Free;
    b.Free = begin;
    b.End = b.Free + size;
  }
  return b.Free;
}

void CommitOutLine(const char* end) {
  TJwwOutBuffer& b = OutLines;
  // The cut is by bytes: a double-byte character split at byte 255 loses its tail.
  const std::size_t length = std::min(static_cast<std::size_t>(end - b.Free), kMaxLine);
  AddToFill(b.Sizes) = static_cast<std::uint8_t>(length);
  b.QuoteEnds += length != 0 && b.Free[length - 1] == '"' ? 1 : 0;
  std::memcpy(b.Free + length, kLineEnd.data(), kLineEnd.size());
  b.Free += length + kLineEnd.size();
}

void AddOutLine(std::string_view text) {
  const std::size_t length = std::min(text.size(), kMaxLine);
  char* const p = ReserveOutLine(length);
  if (length != 0) std::memcpy(p, text.data(), length);
  CommitOutLine(p + length);
}

std::string_view TJwwOutBuffer::NextLine(TLineCursor& cursor, std::int32_t i) const noexcept {
  // A line's bytes follow the last one's CR LF, unless a later block begins with it;
  // blocks that a reserve began but no line went into begin with the same line.
  bool begins = cursor.Next == nullptr;
  while (cursor.Block + 1 < ByteBlocks.size() && ByteBlocks[cursor.Block + 1].FirstLine <= i) {
    ++cursor.Block;
    begins = true;
  }
  if (begins) cursor.Next = ByteBlocks[cursor.Block].Bytes;
  const std::string_view text(cursor.Next, Sizes[i]);
  cursor.Next += text.size() + kLineEnd.size();
  return text;
}

void TJwwOutBuffer::MakeEntries() const {
  for (std::int32_t i = Lines.Count(); i < Count(); ++i) {
    TJwwOutLine& entry = AddToFill(Lines);  // first, as it may throw
    entry.Text = NextLine(Entries, i);
  }
}

void TJwwOutBuffer::Release() noexcept {
  ReleaseList(Sizes);
  ReleaseList(Lines);
  Entries = {};
  for (std::size_t i = 0; i < ByteBlocks.size(); ++i) {
    const TByteBlock& block = ByteBlocks[i];
    if (IsPagedBlock(i)) {
      GiveBackJwwPages(block.Bytes, block.Size, block.Size == kByteRun);
    } else {
      ::operator delete(block.Bytes);
    }
  }
  std::vector<TByteBlock>().swap(ByteBlocks);
  Free = nullptr;
  End = nullptr;
  QuoteEnds = 0;
  // Their texts lay in the blocks just given back.
  LastStart = kNoText;
  PointEnds.fill(kNoText);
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
