// label: writes a Japanese label at the first point the user picked, in the layer,
// colour, line type and width the user has set (the host's first-seen attributes).
// Without a picked point, or from a file it cannot read whole, the host gets "hq",
// which draws nothing.
#include <filesystem>

#include "JwwGaibu/JwwGaibu.h"

#ifdef _WIN32
#include <windows.h>
#endif

namespace {

// In the source as UTF-8; the host reads code page 932.
constexpr const char* kLabel = "検査済み No.1";

bool Run() {
  using namespace JwwGaibu;
  const std::filesystem::path file = JwwExchangePath();
  ResetJwwData();
  const bool whole = ReadJwwFile(file) == TJwwLoadResult::Loaded;
  bool written = true;
  if (whole && HpPoints[1].Picked) {
    const TJwwEncoded text = Utf8ToJwwText(kLabel);
    if (text.Result != TJwwEncodeResult::Converted)
      return false;  // a character the host cannot show
    OutLayerGroup(FirstLg);
    OutLayer(FirstLy);
    OutPenColor(FirstLc, omAsIs);
    OutLineType(FirstLt, omAsIs);
    OutLineWidth(FirstLw);
    written = OutText(0, {HpPoints[1].X, HpPoints[1].Y, 1, 0}, text.Text) == TJwwOutResult::Written;
  }
  const bool saved = SaveJwwFile(file);
  FreeJwwData();
  return whole && written && saved;
}

}  // namespace

#ifdef _WIN32
int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int) {
  return Run() ? 0 : 1;
}
#else
int main() {
  return Run() ? 0 : 1;
}
#endif
