// The output buffer and the one pass that turns it into the exchange file.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <system_error>

#include "JwwGaibu/JwwGaibu.h"

namespace JwwGaibu {

namespace {

// The most bytes one buffered line keeps.
constexpr std::size_t kMaxLine = 255;

// Lines are gathered here and handed to the file in blocks of this size.
constexpr std::size_t kBlockSize = 64 * 1024;

struct TJwwBlockWriter {
  std::FILE* File;
  char* Block;
  std::size_t Used;
  bool Failed;
};

void FlushBlock(TJwwBlockWriter& w) noexcept {
  if (w.Used != 0 && !w.Failed && std::fwrite(w.Block, 1, w.Used, w.File) != w.Used) {
    w.Failed = true;
  }
  w.Used = 0;
}

void Put(TJwwBlockWriter& w, std::string_view bytes) noexcept {
  if (kBlockSize - w.Used < bytes.size()) FlushBlock(w);
  // Entries filled by AddOutLine never come near a block; one set by hand might.
  if (bytes.size() > kBlockSize) {
    if (!w.Failed && std::fwrite(bytes.data(), 1, bytes.size(), w.File) != bytes.size()) {
      w.Failed = true;
    }
    return;
  }
  if (!bytes.empty()) std::memcpy(w.Block + w.Used, bytes.data(), bytes.size());
  w.Used += bytes.size();
}

bool EndsWithQuote(std::string_view line) noexcept {
  return !line.empty() && line.back() == '"';
}

// The host reads everything after a double quote as one token, so a line ending in
// one takes the next buffered line as its tail: both become one line of the file.
void WriteLines(TJwwBlockWriter& w) noexcept {
  const std::int32_t count = OutLines.Count();
  if (count == 0) Put(w, "hq\r\n");
  for (std::int32_t i = 0; i < count && !w.Failed; ++i) {
    const std::string_view line = OutLines[i].Text;
    Put(w, line);
    if (EndsWithQuote(line)) {
      if (i + 1 == count) break;  // the file ends with the quote, without a line end
      Put(w, OutLines[++i].Text);
    }
    Put(w, "\r\n");
  }
  FlushBlock(w);
}

std::FILE* OpenForWrite(const std::filesystem::path& path) noexcept {
#ifdef _WIN32
  // The wide form: a narrow name would go through the ANSI code page and lose any
  // directory name that code page cannot spell.
  return _wfopen(path.c_str(), L"wb");
#else
  return std::fopen(path.c_str(), "wb");
#endif
}

// A partly written file must not stay behind for the host to read. Only a file is
// removed: a directory standing at the path was never ours to delete.
void RemoveFailedFile(const std::filesystem::path& path) noexcept {
  try {
    std::error_code ec;
    const std::filesystem::file_status st = std::filesystem::symlink_status(path, ec);
    if (ec || !std::filesystem::exists(st) || std::filesystem::is_directory(st)) return;
    std::filesystem::remove(path, ec);
  } catch (...) {
    // Nothing more can be done; the caller sees false either way.
  }
}

}  // namespace

void AddOutLine(std::string_view text) {
  TJwwOutLine& entry = OutLines.Add();
  // The cut is by bytes: a double-byte character split at byte 255 loses its tail.
  const std::size_t length = std::min(text.size(), kMaxLine);
  entry.Text.assign(text.data(), length);
}

bool SaveJwwFile(const std::filesystem::path& path) {
  bool ok = false;
  std::FILE* file = nullptr;
  try {
    file = OpenForWrite(path);
    if (file != nullptr) {
      static char block[kBlockSize];
      TJwwBlockWriter w{file, block, 0, false};
      WriteLines(w);
      // fwrite may leave the tail in the stream's own buffer: a full disk or a size
      // limit may only show when it is flushed, so flush and close are checked too.
      ok = !w.Failed && std::fflush(file) == 0 && std::ferror(file) == 0;
      const int closed = std::fclose(file);
      file = nullptr;
      ok = ok && closed == 0;
    }
  } catch (...) {
    ok = false;
  }
  if (file != nullptr) std::fclose(file);
  if (!ok) RemoveFailedFile(path);
  return ok;
}

}  // namespace JwwGaibu
