// Files for the tests: bytes in and out, UTF-8 names, and a temporary directory that
// stands for the executable's, removed with its contents.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#ifdef _WIN32
#include <windows.h>
#else
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace TestFiles {

namespace fs = std::filesystem;

// What only the Linux side can put at a name: a FIFO, or a link to a device (a
// character device, bytes without end).
enum class TSpecial { Fifo, DeviceLink };

#ifdef _WIN32
// Under Wine, the Linux name of a Windows path; empty on Windows.
inline std::string UnixName(const fs::path& path) {
  using TUnixName = char*(__cdecl*)(const wchar_t*);
  const auto unixName = reinterpret_cast<TUnixName>(reinterpret_cast<void*>(
      GetProcAddress(GetModuleHandleW(L"kernel32.dll"), "wine_get_unix_file_name")));
  if (unixName == nullptr) return {};
  char* name = unixName(path.c_str());
  if (name == nullptr) return {};
  std::string result = name;
  HeapFree(GetProcessHeap(), 0, name);
  return result;
}

// Under Wine, a pipe or a device of the Linux side has no attributes, only this error.
inline bool SpecialThere(const fs::path& path) {
  return GetFileAttributesW(path.c_str()) == INVALID_FILE_ATTRIBUTES &&
         GetLastError() == ERROR_INVALID_PARAMETER;
}

// Under Wine, runs a Linux program on the path's Linux name, Wine starting it as it
// is, and waits (up to 10 s) until `done`: Wine gives no handle to wait on. False on
// Windows.
template <class F>
bool RunUnix(const wchar_t* program, const std::wstring& before, const fs::path& path, F&& done) {
  const std::string name = UnixName(path);
  if (name.empty()) return false;
  // The tests' names are ASCII.
  std::wstring line = before + L" \"" + std::wstring(name.begin(), name.end()) + L"\"";
  STARTUPINFOW si{};
  si.cb = sizeof si;
  PROCESS_INFORMATION pi{};
  if (!CreateProcessW(program, line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si,
                      &pi)) {
    return false;
  }
  CloseHandle(pi.hThread);
  CloseHandle(pi.hProcess);
  for (int i = 0; i < 500; ++i) {
    if (done()) return true;
    Sleep(20);
  }
  return false;
}
#endif

// Puts `kind` at `path`; false where it cannot be made (on Windows, outside Wine).
inline bool MakeSpecial(const fs::path& path, TSpecial kind) {
#ifdef _WIN32
  const auto there = [&path] { return SpecialThere(path); };
  return kind == TSpecial::Fifo ? RunUnix(L"Z:\\usr\\bin\\mkfifo", L"mkfifo", path, there)
                                : RunUnix(L"Z:\\bin\\ln", L"ln -s /dev/zero", path, there);
#else
  return kind == TSpecial::Fifo ? ::mkfifo(path.c_str(), 0600) == 0
                                : ::symlink("/dev/zero", path.c_str()) == 0;
#endif
}

// True while what MakeSpecial made stands at `path`.
inline bool IsSpecial(const fs::path& path) {
#ifdef _WIN32
  return SpecialThere(path);
#else
  struct stat st {};
  return ::lstat(path.c_str(), &st) == 0 && (S_ISFIFO(st.st_mode) || S_ISLNK(st.st_mode));
#endif
}

// Removes what MakeSpecial made, which Windows programs cannot do under Wine.
inline void RemoveSpecial(const fs::path& path) {
#ifdef _WIN32
  RunUnix(L"Z:\\bin\\rm", L"rm -f", path, [&path] { return !SpecialThere(path); });
#else
  ::unlink(path.c_str());
#endif
}

// A path from UTF-8 text, whatever the system's narrow code page.
inline fs::path U8(std::string_view utf8) {
  return fs::path(std::u8string(utf8.begin(), utf8.end()));
}

inline std::string ReadBytes(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

inline void WriteBytes(const fs::path& path, std::string_view bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// The names in a directory, sorted: what a write left beside its file.
inline std::vector<std::string> Names(const fs::path& dir) {
  std::vector<std::string> names;
  for (const fs::directory_entry& e : fs::directory_iterator(dir)) {
    const std::u8string name = e.path().filename().u8string();
    names.emplace_back(name.begin(), name.end());
  }
  std::sort(names.begin(), names.end());
  return names;
}

// A file of tests/fixtures/runs.
inline std::string Fixture(std::string_view name) {
  return ReadBytes(fs::path(VT_FIXTURE_DIR) / "runs" / U8(name));
}

// A fresh directory under the system's temporary one, removed with its contents. Its
// name holds a number of this process's own: the same test run at once from two builds
// (debug and sanitized, say) must not remove the other's files.
class TTempDir {
 public:
  explicit TTempDir(std::string_view leaf = "dir") {
    static std::atomic<int> serial{0};
    static const std::string run = std::to_string(std::random_device{}());
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    std::string name = "vt-" + run + "-";
    if (info != nullptr) {
      name += info->test_suite_name();
      name += '-';
      name += info->name();
    }
    name += '-';
    name += std::to_string(serial++);
    for (char& c : name) {
      if (c == '/') c = '_';
    }
    root_ = fs::temp_directory_path() / name;
    fs::remove_all(root_);
    path_ = root_ / U8(leaf);
    fs::create_directories(path_);
  }
  ~TTempDir() {
    std::error_code ec;
    fs::remove_all(root_, ec);
  }
  TTempDir(const TTempDir&) = delete;
  TTempDir& operator=(const TTempDir&) = delete;

  const fs::path& Path() const { return path_; }
  fs::path Exe() const { return path_ / "tree.exe"; }
  fs::path Exchange() const { return path_ / "JWC_TEMP.TXT"; }
  fs::path Settings() const { return path_ / "tree.dat"; }

 private:
  fs::path root_;
  fs::path path_;
};

}  // namespace TestFiles
