// Windows tests of a file another program holds: a thread that lets the holder's
// handle go after about 200 ms, within the second a refused open or replace is retried.
#pragma once

#ifdef _WIN32
#include <windows.h>

inline DWORD WINAPI CloseLater(void* handle) {
  Sleep(200);
  CloseHandle(static_cast<HANDLE>(handle));
  return 0;
}
#endif
