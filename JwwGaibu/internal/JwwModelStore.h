// The module's own side of the model: appending elements with their order entries. A
// tool reads the model; the reader fills it.
#pragma once

#include <cstdint>

#include "JwwGaibu/JwwGaibu.h"
#include "JwwGaibu/internal/JwwListStore.h"

namespace JwwGaibu {

void AddEntOrder(std::int32_t kind, std::int32_t index);
// Fills a head from CurAttr and ZFlags.
void InitEntHead(TJwwEntHead& head);

}  // namespace JwwGaibu
