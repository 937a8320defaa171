// The fast paths of Sin, Cos and ArcTan2 before their rounding test, so that the
// exactness tests can hold the error bound itself, not only the results, against a
// reference. Inline here, built into the tests that include this, so that none of them
// ships in the library. Not for use outside MyFunc and its tests.
#pragma once

#include "MyFunc/internal/TrigArcTan.h"
#include "MyFunc/internal/TrigCore.h"
#include "MyFunc/internal/TrigEval.h"

namespace MyFunc::detail {

inline TTrigStage SinStage(double x) noexcept {
  TTrigStage stage;
  double s = 0;
  trig::SinCosInto<true, false, true>(x, &s, nullptr, &stage);
  return stage;
}

inline TTrigStage CosStage(double x) noexcept {
  TTrigStage stage;
  double c = 0;
  trig::SinCosInto<false, true, true>(x, nullptr, &c, &stage);
  return stage;
}

inline TTrigStage ArcTan2Stage(double y, double x) noexcept {
  TTrigStage stage;
  trig::ArcTan2Into<true>(y, x, &stage);
  return stage;
}

}  // namespace MyFunc::detail
