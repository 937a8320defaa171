// Where the host leaves the exchange file: beside the tool's own executable, whatever
// the folder the tool was started in.
#include <filesystem>
#include <string>
#include <system_error>

#include "JwwGaibu/JwwGaibu.h"

#ifdef _WIN32
#include <windows.h>
#endif

namespace JwwGaibu {

namespace {

std::filesystem::path ExecutablePath() {
#ifdef _WIN32
  // Wide: a folder with Japanese characters must survive whatever the code page.
  std::wstring path(MAX_PATH, L'\0');
  for (;;) {
    const DWORD size = static_cast<DWORD>(path.size());
    const DWORD got = ::GetModuleFileNameW(nullptr, path.data(), size);
    if (got == 0) return {};
    if (got < size) {  // a path that fills the whole buffer may have been cut
      path.resize(got);
      return std::filesystem::path(path);
    }
    path.resize(path.size() * 2);
  }
#else
  std::error_code error;
  std::filesystem::path path = std::filesystem::read_symlink("/proc/self/exe", error);
  return error ? std::filesystem::path() : path;
#endif
}

}  // namespace

std::filesystem::path JwwExchangePath() {
  const std::filesystem::path exe = ExecutablePath();
  if (exe.empty()) return {};
  return exe.parent_path() / "JWC_TEMP.TXT";
}

}  // namespace JwwGaibu
