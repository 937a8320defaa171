// The module's own side of the model: appending elements with their order entries. A
// tool reads the model; the reader fills it.
#pragma once

#include <cstdint>

#include "JwwGaibu/JwwGaibu.h"
#include "JwwGaibu/internal/JwwListStore.h"

namespace JwwGaibu {

// Both are inline: every element appended, a bare line segment of most lines, takes
// them.
inline void AddEntOrder(std::int32_t kind, std::int32_t index) {
  TJwwEntRef& ref = AddEntry(EntOrder);
  ref.Kind = static_cast<TJwwEntKind>(kind);
  ref.Index = index;
}

// Fills a head from CurAttr and ZFlags.
inline void InitEntHead(TJwwEntHead& head) {
  head.PickNo = CurAttr.PickNo;
  head.Lg = CurAttr.Lg;
  head.Ly = CurAttr.Ly;
  head.Lc = CurAttr.Lc;
  head.Lt = CurAttr.Lt;
  head.Lw = CurAttr.Lw;
  head.ZFlags = ZFlags;
}

}  // namespace JwwGaibu
