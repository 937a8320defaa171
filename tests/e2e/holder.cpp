// Holds a file open as another program would (a scanner, an editor, the host itself)
// until told to let go:
//
//   holder FILE reading|writing|exclusive
//
// reading:   for reading, letting others read and write it (a scanner, an indexer)
// writing:   for reading and writing, letting others read and write it (an editor)
// exclusive: for reading, letting no one else open it
//
// Prints "held" once the file is open (or "FAIL ..." and exits 1), keeps it open until
// its standard input ends, then closes it and exits 0.
#include <windows.h>

#include <cstdio>
#include <cwchar>

int wmain(int argc, wchar_t** argv) {
  if (argc != 3) {
    std::puts("FAIL usage: holder FILE reading|writing|exclusive");
    return 2;
  }
  const struct {
    const wchar_t* Name;
    DWORD Access;
    DWORD Share;
  } kinds[] = {
      {L"reading", GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE},
      {L"writing", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE},
      {L"exclusive", GENERIC_READ, 0},
  };
  for (const auto& kind : kinds) {
    if (std::wcscmp(argv[2], kind.Name) != 0) continue;
    HANDLE held = CreateFileW(argv[1], kind.Access, kind.Share, nullptr, OPEN_EXISTING,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    if (held == INVALID_HANDLE_VALUE) {
      std::printf("FAIL the file could not be opened (error %lu)\n", GetLastError());
      return 1;
    }
    std::puts("held");
    std::fflush(stdout);
    char c;
    DWORD got = 0;
    while (ReadFile(GetStdHandle(STD_INPUT_HANDLE), &c, 1, &got, nullptr) && got != 0) {
    }
    CloseHandle(held);
    return 0;
  }
  std::puts("FAIL the kind is reading, writing or exclusive");
  return 2;
}
