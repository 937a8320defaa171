// Windows tests of a file another program holds: a thread that lets the holder's
// handle go after about 200 ms, within the second a refused open or replace is retried,
// and the call under test run while the file is held.
#pragma once

#ifdef _WIN32
#include <windows.h>

inline DWORD WINAPI CloseLater(void* handle) {
  Sleep(200);
  CloseHandle(static_cast<HANDLE>(handle));
  return 0;
}

// What `act` returns, run while `held` (the other program's handle) stays open: all
// the while, or with `letsGo` for about 200 ms from its start. The handle is closed by
// the time this returns.
template <class F>
auto WhileHeld(HANDLE held, bool letsGo, F&& act) {
  HANDLE closer = letsGo ? CreateThread(nullptr, 0, CloseLater, held, 0, nullptr) : nullptr;
  auto result = act();
  if (closer != nullptr) {
    WaitForSingleObject(closer, INFINITE);
    CloseHandle(closer);
  } else {
    CloseHandle(held);
  }
  return result;
}
#endif
