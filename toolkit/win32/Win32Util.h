// Small helpers of the Win32 backend: owning handles and UTF-8 <-> UTF-16.
#pragma once

#include <windows.h>

#include <string>
#include <string_view>
#include <utility>

namespace Toolkit::Win32 {

// Owns one handle; Close(h) releases it. Both null and INVALID_HANDLE_VALUE are empty,
// since Win32 functions disagree on which of the two means "no handle".
template <class H, BOOL(WINAPI* Close)(H)>
class Unique {
 public:
  Unique() = default;
  explicit Unique(H h) : h_(h) {}
  ~Unique() { Reset(); }
  Unique(Unique&& o) noexcept : h_(std::exchange(o.h_, H{})) {}
  // Moving empties the source, so just one owner closes the handle. Without the self check, Reset
  // would close the handle being kept.
  Unique& operator=(Unique&& o) noexcept {
    if (this != &o) {
      Reset();
      h_ = std::exchange(o.h_, H{});
    }
    return *this;
  }
  Unique(const Unique&) = delete;
  Unique& operator=(const Unique&) = delete;

  H Get() const { return h_; }
  explicit operator bool() const { return !Empty(h_); }
  // Takes ownership of h after closing the old handle, so h must not be the one already held. With
  // no argument it leaves the object empty.
  void Reset(H h = H{}) {
    if (!Empty(h_)) Close(h_);
    h_ = h;
  }

 private:
  static bool Empty(H h) { return h == H{} || reinterpret_cast<HANDLE>(h) == INVALID_HANDLE_VALUE; }
  H h_{};
};

inline BOOL WINAPI DeleteGdiObject(HGDIOBJ h) {
  return ::DeleteObject(h);
}

using UniqueWindow = Unique<HWND, ::DestroyWindow>;
using UniqueIcon = Unique<HICON, ::DestroyIcon>;
using UniqueGdi = Unique<HGDIOBJ, DeleteGdiObject>;

inline std::wstring Widen(std::string_view s) {
  // The API fails on a zero length, so empty input returns early.
  if (s.empty()) return {};
  // The explicit length means s needs no terminator and n counts none: the two bytes of "é" give n
  // = 1.
  const int n = ::MultiByteToWideChar(CP_UTF8, 0, s.data(), static_cast<int>(s.size()), nullptr, 0);
  std::wstring w(static_cast<size_t>(n), L'\0');
  ::MultiByteToWideChar(CP_UTF8, 0, s.data(), static_cast<int>(s.size()), w.data(), n);
  return w;
}

inline std::string Narrow(std::wstring_view w) {
  if (w.empty()) return {};
  // For CP_UTF8 the last two arguments must be null. One "€" gives n = 3.
  const int n = ::WideCharToMultiByte(CP_UTF8, 0, w.data(), static_cast<int>(w.size()), nullptr, 0,
                                      nullptr, nullptr);
  std::string s(static_cast<size_t>(n), '\0');
  ::WideCharToMultiByte(CP_UTF8, 0, w.data(), static_cast<int>(w.size()), s.data(), n, nullptr,
                        nullptr);
  return s;
}

inline std::wstring WindowText(HWND hwnd) {
  const int len = ::GetWindowTextLengthW(hwnd);
  // Zero means either no text or a failed call; both return an empty string.
  if (len <= 0) return {};
  std::wstring text(static_cast<size_t>(len) + 1, L'\0');
  const int got = ::GetWindowTextW(hwnd, text.data(), len + 1);  // element count, NUL included
  // The reported length can exceed the real one, so the copied count decides: "abc" gets a buffer
  // of 4 and is cut to 3, dropping the NUL.
  text.resize(static_cast<size_t>(got > 0 ? got : 0));
  return text;
}

}  // namespace Toolkit::Win32
