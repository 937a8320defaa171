// The module's own side of the model: appending elements with their order entries, and
// the check of that order. A tool reads the model; the reader fills it.
#pragma once

#include <cstdint>
#include <string>

#include "JwwGaibu/JwwGaibu.h"
#include "JwwGaibu/internal/JwwListStore.h"

namespace JwwGaibu {

void AddEntOrder(std::int32_t kind, std::int32_t index);
// Fills a head from CurAttr and ZFlags.
void InitEntHead(TJwwEntHead& head);
// Empty when EntOrder counts exactly the stored elements and names those of each kind
// with Index 0, 1, 2, ... in reading order; otherwise what is wrong.
std::string CheckEntOrder();

}  // namespace JwwGaibu
