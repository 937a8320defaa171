// move: moves every element the user selected by an offset and hands them all back.
//
//   move DX DY     (the host's tool settings give the two numbers)
//
// The host writes the selected elements into JWC_TEMP.TXT beside the program; move
// writes each of them back, in the order read, moved by (DX, DY), with the attributes,
// marks and text settings it was read in. An element that cannot be written back is
// told on the exit code: 0 all written, 1 a file that could not be read or written,
// 2 bad arguments, 3 some element refused (the rest is written).
#include <array>
#include <filesystem>
#include <string>

#include "JwwGaibu/JwwGaibu.h"
#include "MyFunc/MyFunc.h"

#ifdef _WIN32
#include <windows.h>
#endif

namespace {

using namespace JwwGaibu;

struct TOffset {
  double X, Y;
};

void Move(double& x, double& y, const TOffset& d) {
  x += d.X;
  y += d.Y;
}

// Where each form stands: a segment's ends, a shape's corners, and for every other
// form its first two numbers.
void MoveRecord(TJwwEntLine& e, const TOffset& d) {
  Move(e.X1, e.Y1, d);
  Move(e.X2, e.Y2, d);
}
void MoveRecord(TJwwEntSolid2& e, const TOffset& d) {
  Move(e.X1, e.Y1, d);
  Move(e.X2, e.Y2, d);
}
void MoveRecord(TJwwEntSolid3& e, const TOffset& d) {
  Move(e.X1, e.Y1, d);
  Move(e.X2, e.Y2, d);
  Move(e.X3, e.Y3, d);
}
void MoveRecord(TJwwEntSolid4& e, const TOffset& d) {
  Move(e.X1, e.Y1, d);
  Move(e.X2, e.Y2, d);
  Move(e.X3, e.Y3, d);
  Move(e.X4, e.Y4, d);
}
void MoveRecord(TJwwEntMsg& e, const TOffset& d) {
  MoveRecord(e.LinePart, d);
  Move(e.TextPart.Num1, e.TextPart.Num2, d);
}
// "so" and "sg" list four corners.
template <class T>
void MoveCorners(T& e, const TOffset& d) {
  Move(e.Num1, e.Num2, d);
  Move(e.Num3, e.Num4, d);
  Move(e.Num5, e.Num6, d);
  Move(e.Num7, e.Num8, d);
}
void MoveRecord(TJwwEntSo& e, const TOffset& d) {
  MoveCorners(e, d);
}
void MoveRecord(TJwwEntSg& e, const TOffset& d) {
  MoveCorners(e, d);
}
// Circles, arcs, texts, points, blocks, "sc" and "se": their first two numbers.
template <class T>
void MoveRecord(T& e, const TOffset& d) {
  Move(e.Num1, e.Num2, d);
}

// The number of elements that could not be written back.
int WriteMoved(const TOffset& d) {
  ResetOutAttr();
  int refused = 0;
  for (const TJwwEntRef& ref : EntOrder) {
    VisitEnt(ref, [&](const auto& record) {
      auto copy = record;  // the lists are read-only: move a copy
      MoveRecord(copy, d);
      if (OutEnt(copy) != TJwwOutResult::Written) ++refused;
    });
  }
  return refused;
}

int Run(const std::string& dx, const std::string& dy) {
  const TOffset d{MyFunc::TextToFloat(dx), MyFunc::TextToFloat(dy)};
  const std::filesystem::path file = JwwExchangePath();
  ResetJwwData();
  // Half a file must not be moved: the host gets "hq", which changes nothing.
  const bool whole = ReadJwwFile(file) == TJwwLoadResult::Loaded;
  const int refused = whole ? WriteMoved(d) : 0;
  const bool saved = SaveJwwFile(file);
  FreeJwwData();
  if (!whole || !saved) return 1;
  return refused == 0 ? 0 : 3;
}

}  // namespace

#ifdef _WIN32
int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int) {
  // The arguments as ASCII numbers: anything else reads as 0.
  if (__argc != 3) return 2;
  std::string args[2];
  for (int i = 0; i < 2; ++i) {
    for (const wchar_t* p = __wargv[i + 1]; *p != 0; ++p)
      args[i] += *p < 0x80 ? static_cast<char>(*p) : '?';
  }
  return Run(args[0], args[1]);
}
#else
int main(int argc, char** argv) {
  if (argc != 3) return 2;
  return Run(argv[1], argv[2]);
}
#endif
