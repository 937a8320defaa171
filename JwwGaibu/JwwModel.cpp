// Walking the stored elements for tools that read the model: the kinds' names and the
// head that every record begins with.
#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "JwwGaibu/JwwGaibu.h"

namespace JwwGaibu {

std::string_view EntKindName(std::int32_t kind) noexcept {
  static constexpr std::array<std::string_view, 16> kNames{
      "",      "line",   "circle", "arc",    "text", "point", "point_ex", "line_text",
      "block", "solid2", "solid3", "solid4", "sc",   "se",    "so",       "sg"};
  return kind >= 1 && kind <= 15 ? kNames[static_cast<std::size_t>(kind)] : std::string_view();
}

const TJwwEntHead* EntHeadOf(const TJwwEntRef& ref) noexcept {
  const TJwwEntHead* head = nullptr;
  VisitEnt(ref, [&](const auto& record) { head = &record.Head; });
  return head;
}

}  // namespace JwwGaibu
