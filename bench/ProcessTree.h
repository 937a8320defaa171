// The segments of a tree as the tool draws it, for the whole-process programs of
// bench/process: the trunk from the first picked point toward the second, then at
// every tip two branches turned by plus and minus the half angle, in the tool's
// order. Each direction comes from its parent's by one rotation, so making the tree
// costs next to nothing beside writing it, and every coordinate still carries a full
// mantissa.
#pragma once

#include <cmath>
#include <cstdlib>
#include <vector>

namespace bench {

struct TSegment {
  double X1, Y1, X2, Y2;
};

struct TTreeArgs {
  double X1, Y1, X2, Y2;
  int Levels;
  double HalfAngleDegrees, Ratio;
};

// X1 Y1 X2 Y2 LEVELS ANGLE RATIO from argv[first]; false when they are not all there.
inline bool ParseTreeArgs(int argc, char** argv, int first, TTreeArgs& a) {
  if (argc != first + 7) return false;
  char** v = argv + first;
  a = {std::atof(v[0]), std::atof(v[1]), std::atof(v[2]), std::atof(v[3]),
       std::atoi(v[4]), std::atof(v[5]), std::atof(v[6])};
  return a.Levels >= 1 && a.Levels <= 20;
}

namespace detail {

struct TTreeGrower {
  std::vector<TSegment>& Out;
  int Levels;
  double Ratio, HalfCos, HalfSin;

  // Two branches from (x, y), direction (c, s), length len, and their subtrees.
  void Branches(int level, double x, double y, double c, double s, double len) {
    if (level > Levels) return;
    const double pc = c * HalfCos - s * HalfSin, ps = s * HalfCos + c * HalfSin;
    const double mc = c * HalfCos + s * HalfSin, ms = s * HalfCos - c * HalfSin;
    const double px = x + len * pc, py = y + len * ps;
    const double mx = x + len * mc, my = y + len * ms;
    Out.push_back({x, y, px, py});
    Out.push_back({x, y, mx, my});
    Branches(level + 1, px, py, pc, ps, len * Ratio);
    Branches(level + 1, mx, my, mc, ms, len * Ratio);
  }
};

}  // namespace detail

inline std::vector<TSegment> TreeSegments(const TTreeArgs& a) {
  std::vector<TSegment> out;
  out.reserve((std::size_t{1} << a.Levels) - 1);
  const double dx = a.X2 - a.X1, dy = a.Y2 - a.Y1;
  const double distance = std::sqrt(dx * dx + dy * dy);
  const double len = distance / a.Levels;
  const double c = distance > 0 ? dx / distance : 1, s = distance > 0 ? dy / distance : 0;
  const double half = a.HalfAngleDegrees / 180.0 * 3.14159265358979323846;
  const double ax = a.X1 + len * c, ay = a.Y1 + len * s;
  out.push_back({a.X1, a.Y1, ax, ay});
  detail::TTreeGrower grower{out, a.Levels, a.Ratio, std::cos(half), std::sin(half)};
  grower.Branches(2, ax, ay, c, s, len * a.Ratio);
  return out;
}

}  // namespace bench
