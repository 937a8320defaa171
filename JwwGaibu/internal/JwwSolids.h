// The corners an "sl" line stores: the reader's classification, for the emitters, which
// write a shape so that it reads back as itself.
#pragma once

#include <cstdint>

namespace JwwGaibu {

// For the first `count` (2, 3 or 4) corners of xy, x and y of each in turn: sets
// corners[i] to the index (0 to 3) of the i-th corner the reader stores, -1 past the
// last, and returns how many it stores (2, 3 or 4).
std::int32_t JwwSlCorners(const double (&xy)[8], std::int32_t count, std::int8_t (&corners)[4]);

}  // namespace JwwGaibu
