// Sine, cosine, arc tangent and natural logarithm for the tables the instrument builds once and
// stores in its state (the factory curve bank). The C libraries of Linux and Windows differ in
// the last bit of these functions, which would make a program saved on one system differ byte
// for byte from the same program saved on the other. These use only IEEE additions,
// multiplications and divisions in a fixed order, so every build gives the same bits; they are
// within two units in the last place of the exact value. Not for per-sample code.
#pragma once

namespace Quarnholt {

// Any finite x up to about 1e6 in magnitude (the reduction is exact there).
double TableSin(double x);
double TableCos(double x);
double TableAtan(double x);
// x > 0; 0 gives -infinity, a negative x NaN.
double TableLog(double x);

}  // namespace Quarnholt
