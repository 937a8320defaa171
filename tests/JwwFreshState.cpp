// A process that does nothing but write its reader state, as it starts, to the file
// its one argument names: JwwState_test holds it against a reset one.
#include <cstdio>
#include <string>

#include "JwwStateText.h"

int main(int argc, char** argv) {
  if (argc != 2) return 2;
  const std::string text = JwwStateText::StateText();
  std::FILE* f = std::fopen(argv[1], "wb");
  if (f == nullptr) return 3;
  const bool written = std::fwrite(text.data(), 1, text.size(), f) == text.size();
  return std::fclose(f) == 0 && written ? 0 : 4;
}
