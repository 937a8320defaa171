// For the exactness test: sees every fast-path result of Sin, Cos and ArcTan2 before
// its rounding test, so the test can hold the error bound itself, not only the
// results, against a reference. Null, and not called, otherwise.
#pragma once

namespace MyFunc::TrigProbe {

// hi + lo: the fast path's value; bound: the relative error its rounding test allows.
extern void (*Fast)(double hi, double lo, double bound);

}  // namespace MyFunc::TrigProbe
