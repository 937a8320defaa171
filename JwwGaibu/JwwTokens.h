// Internal to the module: one tokenized line, shared by the command chain and the
// element stage. The views point into a scratch buffer owned by the caller.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace JwwGaibu {

struct TJwwTokens {
  std::array<std::string_view, 32> Tok;  // unused slots are empty
  std::int32_t Count = 0;                // slots begun; 32 at most
};

// Splits `line` into tokens stored in `scratch`; `out.Tok` views into `scratch`.
void TokenizeJwwLine(std::string_view line, std::string& scratch, TJwwTokens& out);

// The element stage: offered every line that no command took. Appends at most one
// element (or replaces HeldLine); a line that fits no form changes nothing.
void ParseJwwElement(const TJwwTokens& t);

}  // namespace JwwGaibu
