// A tree's segments through the emitters as the tool writes them: the attribute lines
// first, then one line element per segment. Any record with X1, Y1, X2, Y2 serves.
#pragma once

#include "JwwGaibu/JwwGaibu.h"

namespace bench {

template <class Segments>
void EmitTree(const Segments& tree) {
  using namespace JwwGaibu;
  ResetOutAttr();
  OutLayerGroup(FirstLg);
  OutLayer(FirstLy);
  OutPenColor(FirstLc, 0);
  OutLineType(FirstLt, 0);
  OutLineWidth(FirstLw);
  for (const auto& s : tree) OutLine(s.X1, s.Y1, s.X2, s.Y2);
}

}  // namespace bench
