// rect: an external tool without a dialog. It draws the rectangle spanned by the two
// points the user picked, in the user's current attributes; with fewer than two
// picked points, or from a file it cannot read whole, it leaves the host "hq", which
// draws nothing.
//
// The host writes JWC_TEMP.TXT beside the program, starts it without arguments and
// reads the same file back when it has ended.
#include <filesystem>

#include "JwwGaibu/JwwGaibu.h"

#ifdef _WIN32
#include <windows.h>
#endif

namespace {

// False when the file could not be read whole or not be written.
bool Run() {
  using namespace JwwGaibu;
  const std::filesystem::path file = JwwExchangePath();
  ResetJwwData();
  // A missing file picks no points; half a file must not be drawn from: "hq" both.
  const TJwwLoadResult read = ReadJwwFile(file);
  const bool whole = read == TJwwLoadResult::Loaded || read == TJwwLoadResult::NoFile;
  const TJwwHpPoint& a = HpPoints[1];
  const TJwwHpPoint& b = HpPoints[2];
  if (whole && a.Picked && b.Picked) {
    ResetOutAttr();  // before the first emitter: every attribute is written once
    OutLayerGroup(FirstLg);
    OutLayer(FirstLy);
    OutPenColor(FirstLc, 0);
    OutLineType(FirstLt, 0);
    OutLineWidth(FirstLw);
    OutLine(a.X, a.Y, b.X, a.Y);
    OutLine(b.X, a.Y, b.X, b.Y);
    OutLine(b.X, b.Y, a.X, b.Y);
    OutLine(a.X, b.Y, a.X, a.Y);
  }
  const bool saved = SaveJwwFile(file);
  FreeJwwData();
  return whole && saved;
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
