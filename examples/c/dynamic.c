/* dynamic: the DLL loaded when the program runs (LoadLibraryW, GetProcAddress), with
 * no import library and no header beyond the types. Usage: dynamic IN-FILE */
#include <stdio.h>
#include <string.h>
#include <windows.h>

#include "jwwgaibu.h"

typedef const char*(JWW_CALL* VersionFn)(void);
typedef int(JWW_CALL* LoadFn)(const char*);
typedef int(JWW_CALL* CountFn)(int, int32_t*);
typedef const char*(JWW_CALL* TextFn)(int, int);

static int find(HMODULE dll, const char* name, void* fn, size_t size) {
  FARPROC p = GetProcAddress(dll, name);
  memcpy(fn, &p, size);
  return p != NULL;
}

int main(int argc, char** argv) {
  HMODULE dll;
  VersionFn version;
  LoadFn load;
  CountFn count;
  TextFn result_text;
  int32_t lines = 0, order = 0;
  int rc;
  if (argc != 2) {
    fprintf(stderr, "usage: dynamic IN-FILE\n");
    return 2;
  }
  dll = LoadLibraryW(L"jwwgaibu.dll");
  if (dll == NULL) {
    fprintf(stderr, "jwwgaibu.dll not found\n");
    return 1;
  }
  /* GetProcAddress gives a FARPROC; its bits are the function's own pointer. */
  if (!find(dll, "jww_version", &version, sizeof version) ||
      !find(dll, "jww_load", &load, sizeof load) || !find(dll, "jww_count", &count, sizeof count) ||
      !find(dll, "jww_result_text", &result_text, sizeof result_text)) {
    fprintf(stderr, "jwwgaibu.dll lacks a function\n");
    return 1;
  }
  rc = load(argv[1]);
  count(JWW_ORDER, &order);
  count(JWW_LINE, &lines);
  printf("jwwgaibu %s: %s, %d elements, %d lines\n", version(), result_text(rc, JWW_ENGLISH),
         (int)order, (int)lines);
  FreeLibrary(dll);
  return rc == JWW_OK ? 0 : 1;
}
