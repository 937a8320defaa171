// The tool's load of an exchange file as one whole process: the reader state reset, the
// whole file read into the model, the model released, as the tool does between showing
// its dialog and closing it. Prints the number of elements read.
//
//   process_load FILE
#include <cstdio>

#include "JwwGaibu/JwwGaibu.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fputs("usage: process_load FILE\n", stderr);
    return 2;
  }
  using namespace JwwGaibu;
  ResetJwwData();
  const bool loaded = ReadJwwFile(argv[1]) == TJwwLoadResult::Loaded;
  const std::int32_t elements = EntOrder.Count();
  FreeJwwData();
  if (!loaded) {
    std::fprintf(stderr, "process_load: %s was not read to its end\n", argv[1]);
    return 1;
  }
  std::printf("%d\n", elements);
  return 0;
}
