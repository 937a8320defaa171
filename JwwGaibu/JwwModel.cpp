// Walking the stored elements for tools that read the model: the kinds' names and the
// head that every record begins with.
#include <cstdint>
#include <string_view>

#include "JwwGaibu/JwwGaibu.h"

namespace JwwGaibu {

std::string_view EntKindName(std::int32_t kind) noexcept {
  switch (kind) {
#define JWW_KIND_NAME(kind, code, record, list, name) \
  case kind:                                          \
    return name;
    JWW_ELEMENT_LISTS(JWW_KIND_NAME)
#undef JWW_KIND_NAME
    default:
      return {};
  }
}

const TJwwEntHead* EntHeadOf(const TJwwEntRef& ref) noexcept {
  const TJwwEntHead* head = nullptr;
  VisitEnt(ref, [&](const auto& record) { head = &record.Head; });
  return head;
}

}  // namespace JwwGaibu
