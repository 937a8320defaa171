// What the host would ignore or misread in a tool's answer: the checks of jwwcheck.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace JwwCheck {

// One finding: the line (from 1) and what is wrong with it.
struct TFinding {
  int Line;
  std::string Message;
};

// Every finding of a whole file's bytes, in line order; none for a clean file.
std::vector<TFinding> CheckJwwBytes(std::string_view bytes);

}  // namespace JwwCheck
