// The output buffer and the one pass that turns it into the exchange file.
#include <algorithm>
#include <filesystem>

#include "JwwGaibu/JwwFile.h"
#include "JwwGaibu/JwwGaibu.h"

namespace JwwGaibu {

namespace {

// The most bytes one buffered line keeps.
constexpr std::size_t kMaxLine = 255;

bool EndsWithQuote(std::string_view line) noexcept {
  return !line.empty() && line.back() == '"';
}

// The host reads everything after a double quote as one token, so a line ending in
// one takes the next buffered line as its tail: both become one line of the file.
void WriteLines(TJwwFile& file) noexcept {
  const std::int32_t count = OutLines.Count();
  if (count == 0) file.Put("hq\r\n");
  for (std::int32_t i = 0; i < count && !file.Failed; ++i) {
    const std::string_view line = OutLines[i].Text;
    file.Put(line);
    if (EndsWithQuote(line)) {
      if (i + 1 == count) break;  // the file ends with the quote, without a line end
      file.Put(OutLines[++i].Text);
    }
    file.Put("\r\n");
  }
}

}  // namespace

void AddOutLine(std::string_view text) {
  TJwwOutLine& entry = OutLines.Add();
  // The cut is by bytes: a double-byte character split at byte 255 loses its tail.
  const std::size_t length = std::min(text.size(), kMaxLine);
  entry.Text.assign(text.data(), length);
}

// The host finds the whole new file, or no file when it cannot be written: never a
// cut one, whose last line might still read as a segment.
bool SaveJwwFile(const std::filesystem::path& path) {
  return ReplaceJwwFile(path, WriteLines, TJwwFileRole::Handover);
}

}  // namespace JwwGaibu
