/*
 * Builds a bank of 44 transfer tables of 512 doubles each, keyed by sparse integers below 82, and
 * looks them up by key or by curve-type id. The constructor points each listed key at its slice of
 * one zeroed block, then GenerateCurves seeds the random generator with 1600 and runs six builders
 * in a fixed order. Most builders compute the positive half (points 0..255, x just above 0 up to
 * 1) and write its negated value into the mirrored lower half, then clamp, smooth or
 * peak-normalise. The random builder consumes generator draws, so the seed, the builder order and
 * the draw count per point together fix its tables. Shared builds one bank under a function-local
 * static and restores the generator state that building left.
 */
#include "effects/DistortionDataProvider.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <numbers>

#include "base/ClampBufferToUnit.h"
#include "base/Random.h"
#include "base/TableMath.h"

// Finds the largest magnitude, then divides by it and multiplies by peak. Example: {0.5, -2} with
// peak 1 gives {0.25, -1}. The early return keeps an all-zero table from being divided by zero.
void NormalizePeak(double* data, int count, double peak) {
  double largest = 0.0;
  for (int k = 0; k < count; ++k) largest = std::max(largest, std::fabs(data[k]));
  if (largest == 0.0) return;
  for (int k = 0; k < count; ++k) data[k] = data[k] / largest * peak;
}

namespace {

// Mean of the running value and the sample, clamped so the smoothed table stays within -1..1.
inline double AverageStep(double s, double v) { return std::clamp((s + v) * 0.5, -1.0, 1.0); }

}  // namespace

// The backward pass reads the forward pass's output, so the two passes cannot be swapped without
// changing every table that is smoothed. Example: data[0] = 0.2 gives the seed (0.2 - 1) * 0.25 =
// -0.2, and the first forward value is (-0.2 + 0.2) / 2 = 0.
void SmoothTable(double* data, int count) {
  if (count <= 0) return;
  double s = (data[0] - 1.0) * 0.25;
  for (int k = 0; k < count; ++k) data[k] = s = AverageStep(s, data[k]);
  // The backward seed is taken from the last value after the forward pass has already rewritten
  // it.
  s = (data[count - 1] + 1.0) * 0.25;
  for (int k = count - 1; k >= 0; --k) data[k] = s = AverageStep(s, data[k]);
}

void FillLinearRamp(double* data, int count) {
  // Below two points there is no spacing to divide by, so count - 1 would be zero; counts of zero
  // or less write nothing.
  if (count < 2) {
    if (count == 1) data[0] = -1.0;  // a single point has no slope to spread
    return;
  }
  // With count 512 the step is 2/511, so k = 0 gives -1 and k = 511 gives exactly 1.
  const double step = 2.0 / (count - 1);
  for (int k = 0; k < count; ++k) data[k] = k * step - 1.0;
}

namespace Quarnholt {

namespace {

constexpr double kPi = std::numbers::pi;
// Every table has kN points; kHalf splits them into the mirrored lower half and the computed upper
// half.
constexpr int kN = DistortionDataProvider::kPointCount;
constexpr int kHalf = kN / 2;  // point i (0..255) sits at position 256 + i, its mirror at 255 - i

// Every key the bank holds, in storage order.
constexpr int kKeys[DistortionDataProvider::kEntryCount] = {
    0,  1,  2,  3,  4,  5,  6,  7,  8,  9,  13, 14, 15, 16, 17, 18, 19, 20, 21, 23, 24, 25,
    27, 28, 29, 30, 31, 32, 34, 35, 39, 42, 43, 44, 45, 46, 47, 48, 49, 50, 60, 77, 79, 81};

// Indexed by curve-type id 0..41; the values are bank keys, not storage positions. Each value is
// also listed in kKeys, so FindEntry never returns null for a key taken from here.
constexpr int kTypeToEntry[DistortionDataProvider::kCurveTypeCount] = {
    0,  1,  2,  3,  4,  5,  6,  7,  19, 20, 21, 14, 13, 15, 16, 18, 17, 35, 8,  9,  46,
    47, 48, 49, 50, 42, 43, 44, 45, 23, 24, 25, 39, 27, 28, 29, 30, 31, 32, 60, 77, 34};

// Input of point i: the ramp value at its position, computed as the ramp computes it.
inline double PointX(int i) { return (kHalf + i) * (2.0 / (kN - 1)) - 1.0; }

// Point i goes to position kHalf + i and its mirror to kHalf - 1 - i; i = 0 writes positions 256
// and 255, i = 255 writes 511 and 0.
inline void SetPair(double* data, int i, double point, double mirror) {
  data[kHalf + i] = point;
  data[kHalf - 1 - i] = mirror;
}

// Odd table from f(i, x) for the 256 points of the positive half.
template <class F>
void FillOdd(double* data, F f) {
  // Points are visited in rising x, which stateful callbacks such as the soft-knee limiter's held
  // value rely on. PointX(0) is 1/511 and PointX(255) is 1, so x spans (0, 1].
  for (int i = 0; i < kHalf; ++i) {
    const double v = f(i, PointX(i));
    SetPair(data, i, v, -v);
  }
}

// Draws scaled in double; in integers 2r / 32767 - 1 would collapse to -1, 0 or 1.
inline double DrawBipolar() { return 2.0 * DrawRandom() / kRandomMax - 1.0; }
// Divides in double, so the result is a fraction of kRandomMax rather than an integer quotient.
inline double DrawUnipolar() { return static_cast<double>(DrawRandom()) / kRandomMax; }

// Two hand-drawn curves that ship with the instrument (not odd; within -1..1).
const double kDrawnCurve60[512] = {
    -0.977743, -0.967181, -0.956572, -0.945918, -0.935227, -0.924502, -0.913748, -0.902972,
    -0.892177, -0.881368, -0.870552, -0.859732, -0.848913, -0.838102, -0.827302, -0.816518,
    -0.805757, -0.795022, -0.784318, -0.773652, -0.763027, -0.752449, -0.741922, -0.731452,
    -0.721044, -0.710703, -0.700433, -0.690240, -0.680128, -0.670104, -0.660171, -0.650335,
    -0.640600, -0.630692, -0.620362, -0.609660, -0.598634, -0.587332, -0.575801, -0.564091,
    -0.552250, -0.540325, -0.528365, -0.516419, -0.504534, -0.492758, -0.481141, -0.469729,
    -0.458572, -0.447717, -0.437214, -0.427109, -0.417451, -0.408289, -0.399671, -0.391645,
    -0.384258, -0.377560, -0.371599, -0.366422, -0.362079, -0.358617, -0.356084, -0.354529,
    -0.354000, -0.355136, -0.358451, -0.363808, -0.371068, -0.380093, -0.390744, -0.402884,
    -0.416375, -0.431078, -0.446855, -0.463568, -0.481078, -0.499248, -0.517940, -0.537014,
    -0.556333, -0.575760, -0.595154, -0.614380, -0.633297, -0.651768, -0.669656, -0.686821,
    -0.703125, -0.718431, -0.732600, -0.745494, -0.756974, -0.766903, -0.775143, -0.781554,
    -0.786000, -0.789386, -0.792709, -0.795965, -0.799153, -0.802268, -0.805309, -0.808272,
    -0.811154, -0.813953, -0.816665, -0.819288, -0.821818, -0.824253, -0.826591, -0.828827,
    -0.830960, -0.832985, -0.834901, -0.836705, -0.838393, -0.839962, -0.841411, -0.842735,
    -0.843932, -0.844999, -0.845933, -0.846732, -0.847392, -0.847910, -0.848284, -0.848510,
    -0.848586, -0.846872, -0.841860, -0.833747, -0.822727, -0.808996, -0.792751, -0.774185,
    -0.753496, -0.730879, -0.706529, -0.680642, -0.653413, -0.625039, -0.595715, -0.565636,
    -0.534998, -0.503997, -0.472828, -0.441687, -0.410769, -0.380271, -0.350387, -0.321314,
    -0.293247, -0.266382, -0.240913, -0.217038, -0.194951, -0.174848, -0.156925, -0.141377,
    -0.128400, -0.116770, -0.105147, -0.093555, -0.082018, -0.070560, -0.059204, -0.047974,
    -0.036894, -0.025988, -0.015279, -0.004791, 0.005453, 0.015428, 0.025111, 0.034478,
    0.043505, 0.052169, 0.060446, 0.068312, 0.075744, 0.082718, 0.089209, 0.095195,
    0.100652, 0.105555, 0.109882, 0.113608, 0.116710, 0.119164, 0.120946, 0.122033,
    0.122400, 0.119230, 0.109988, 0.095080, 0.074911, 0.049885, 0.020406, -0.013119,
    -0.050287, -0.090694, -0.133933, -0.179601, -0.227292, -0.276603, -0.327127, -0.378461,
    -0.430200, -0.481939, -0.533273, -0.583797, -0.633108, -0.680799, -0.726467, -0.769706,
    -0.810113, -0.847281, -0.880806, -0.910285, -0.935311, -0.955480, -0.970388, -0.979630,
    -0.982800, -0.979798, -0.971056, -0.956969, -0.937934, -0.914346, -0.886602, -0.855096,
    -0.820226, -0.782387, -0.741974, -0.699384, -0.655013, -0.609256, -0.562510, -0.515169,
    -0.467631, -0.420290, -0.373544, -0.327787, -0.283416, -0.240826, -0.200413, -0.162574,
    -0.127704, -0.096198, -0.068454, -0.044866, -0.025831, -0.011744, -0.003002, -0.0,
    0.0, -0.002280, -0.008927, -0.019649, -0.034156, -0.052156, -0.073357, -0.097470,
    -0.124203, -0.153265, -0.184364, -0.217210, -0.251511, -0.286977, -0.323316, -0.360238,
    -0.397450, -0.434662, -0.471584, -0.507923, -0.543389, -0.577690, -0.610536, -0.641635,
    -0.670697, -0.697430, -0.721543, -0.742744, -0.760744, -0.775251, -0.785973, -0.792620,
    -0.794900, -0.792662, -0.786137, -0.775612, -0.761371, -0.743702, -0.722890, -0.699220,
    -0.672978, -0.644450, -0.613922, -0.581680, -0.548008, -0.513194, -0.477522, -0.441279,
    -0.404750, -0.368221, -0.331978, -0.296306, -0.261492, -0.227820, -0.195578, -0.165050,
    -0.136522, -0.110280, -0.086610, -0.065798, -0.048129, -0.033888, -0.023363, -0.016838,
    -0.014600, -0.015252, -0.017152, -0.020216, -0.024362, -0.029507, -0.035567, -0.042459,
    -0.050100, -0.058406, -0.067295, -0.076683, -0.086487, -0.096624, -0.107011, -0.117564,
    -0.128200, -0.138836, -0.149389, -0.159776, -0.169912, -0.179717, -0.189105, -0.197994,
    -0.206300, -0.213941, -0.220833, -0.226893, -0.232038, -0.236184, -0.239248, -0.241148,
    -0.241800, -0.240242, -0.235688, -0.228314, -0.218298, -0.205820, -0.191055, -0.174183,
    -0.155380, -0.134826, -0.112696, -0.089170, -0.064426, -0.038640, -0.011991, 0.015344,
    0.043186, 0.071358, 0.099682, 0.127980, 0.156075, 0.183788, 0.210942, 0.237359,
    0.262861, 0.287270, 0.310409, 0.332100, 0.352164, 0.370425, 0.386704, 0.400823,
    0.412605, 0.423163, 0.433713, 0.444235, 0.454706, 0.465106, 0.475413, 0.485605,
    0.495660, 0.505558, 0.515276, 0.524794, 0.534090, 0.543141, 0.551928, 0.560428,
    0.568619, 0.576480, 0.583991, 0.591128, 0.597871, 0.604198, 0.610088, 0.615519,
    0.620469, 0.624918, 0.628843, 0.632224, 0.635038, 0.637264, 0.638881, 0.639867,
    0.640200, 0.639942, 0.639188, 0.637973, 0.636329, 0.634288, 0.631885, 0.629152,
    0.626122, 0.622828, 0.619303, 0.615580, 0.611692, 0.607672, 0.603553, 0.599368,
    0.595150, 0.590932, 0.586747, 0.582628, 0.578608, 0.574720, 0.570997, 0.567472,
    0.564178, 0.561148, 0.558415, 0.556012, 0.553971, 0.552327, 0.551112, 0.550358,
    0.550100, 0.550276, 0.550793, 0.551633, 0.552779, 0.554213, 0.555918, 0.557876,
    0.560070, 0.562483, 0.565097, 0.567895, 0.570859, 0.573972, 0.577216, 0.580574,
    0.584029, 0.587563, 0.591158, 0.594798, 0.598464, 0.602140, 0.605807, 0.609449,
    0.613048, 0.616587, 0.620048, 0.623413, 0.626666, 0.629788, 0.632763, 0.635573,
    0.638200, 0.640718, 0.643214, 0.645687, 0.648140, 0.650573, 0.652988, 0.655385,
    0.657767, 0.660134, 0.662487, 0.664827, 0.667157, 0.669476, 0.671786, 0.674088,
    0.676384, 0.678674, 0.680960, 0.683243, 0.685524, 0.687804, 0.690084, 0.692366,
    0.694651, 0.696939, 0.699233, 0.701533, 0.703841, 0.706157, 0.708482, 0.710819,
};
// Copied as it stands into key 77, like kDrawnCurve60 into key 60; each copy reads kN values, so
// both arrays must keep at least 512 entries.
const double kDrawnCurve77[512] = {
    -0.798364, -0.793566, -0.788816, -0.784108, -0.779439, -0.774804, -0.770196, -0.765611,
    -0.761045, -0.756492, -0.751947, -0.747405, -0.742862, -0.738312, -0.733751, -0.729173,
    -0.724574, -0.719948, -0.715290, -0.710596, -0.705861, -0.701079, -0.696246, -0.691357,
    -0.686406, -0.681390, -0.676302, -0.671137, -0.665892, -0.660561, -0.655138, -0.649620,
    -0.644000, -0.638046, -0.631557, -0.624582, -0.617169, -0.609363, -0.601213, -0.592767,
    -0.584071, -0.575173, -0.566120, -0.556961, -0.547741, -0.538509, -0.529312, -0.520198,
    -0.511213, -0.502406, -0.493823, -0.485512, -0.477521, -0.469896, -0.462686, -0.455938,
    -0.449699, -0.444016, -0.438937, -0.434509, -0.430780, -0.427798, -0.425608, -0.424260,
    -0.423800, -0.424080, -0.424896, -0.426213, -0.427994, -0.430204, -0.432807, -0.435768,
    -0.439050, -0.442618, -0.446437, -0.450470, -0.454681, -0.459036, -0.463498, -0.468031,
    -0.472600, -0.477169, -0.481702, -0.486164, -0.490519, -0.494730, -0.498763, -0.502582,
    -0.506150, -0.509432, -0.512393, -0.514996, -0.517206, -0.518987, -0.520304, -0.521120,
    -0.521400, -0.519984, -0.515851, -0.509177, -0.500138, -0.488908, -0.475662, -0.460576,
    -0.443825, -0.425583, -0.406027, -0.385331, -0.363670, -0.341219, -0.318155, -0.294650,
    -0.270882, -0.247025, -0.223254, -0.199744, -0.176671, -0.154209, -0.132534, -0.111822,
    -0.092246, -0.073982, -0.057205, -0.042091, -0.028815, -0.017552, -0.008476, -0.001763,
    0.002411, 0.005226, 0.007976, 0.010659, 0.013273, 0.015818, 0.018291, 0.020692,
    0.023017, 0.025267, 0.027438, 0.029530, 0.031541, 0.033470, 0.035314, 0.037072,
    0.038743, 0.040325, 0.041817, 0.043216, 0.044522, 0.045732, 0.046845, 0.047860,
    0.048775, 0.049588, 0.050298, 0.050903, 0.051402, 0.051792, 0.052073, 0.052243,
    0.052300, 0.051781, 0.050252, 0.047759, 0.044345, 0.040055, 0.034933, 0.029023,
    0.022371, 0.015019, 0.007013, -0.001603, -0.010785, -0.020489, -0.030670, -0.041284,
    -0.052286, -0.063633, -0.075280, -0.087182, -0.099295, -0.111576, -0.123979, -0.136460,
    -0.148975, -0.161480, -0.173930, -0.186281, -0.198489, -0.210509, -0.222297, -0.233809,
    -0.245000, -0.256580, -0.269226, -0.282843, -0.297337, -0.312616, -0.328584, -0.345147,
    -0.362212, -0.379685, -0.397471, -0.415478, -0.433609, -0.451773, -0.469874, -0.487819,
    -0.505514, -0.522864, -0.539776, -0.556156, -0.571910, -0.586944, -0.601163, -0.614474,
    -0.626783, -0.637996, -0.648019, -0.656758, -0.664118, -0.670007, -0.674329, -0.676992,
    -0.677900, -0.676510, -0.672435, -0.665820, -0.656809, -0.645548, -0.632180, -0.616850,
    -0.599702, -0.580882, -0.560533, -0.538799, -0.515826, -0.491758, -0.466740, -0.440915,
    -0.414428, -0.387424, -0.360048, -0.332443, -0.304755, -0.277127, -0.249705, -0.222633,
    -0.196054, -0.170115, -0.144958, -0.120729, -0.097573, -0.075633, -0.055054, -0.035981,
    -0.018769, -0.006563, 0.005022, 0.016021, 0.026471, 0.036410, 0.045872, 0.054896,
    0.063518, 0.071774, 0.079701, 0.087336, 0.094715, 0.101875, 0.108852, 0.115684,
    0.122406, 0.129056, 0.135670, 0.142285, 0.148936, 0.155662, 0.162499, 0.169482,
    0.176649, 0.184037, 0.191682, 0.199620, 0.207889, 0.216525, 0.225564, 0.235044,
    0.245000, 0.255470, 0.266445, 0.277893, 0.289783, 0.302084, 0.314763, 0.327789,
    0.341130, 0.354755, 0.368632, 0.382730, 0.397017, 0.411462, 0.426032, 0.440697,
    0.455424, 0.470182, 0.484940, 0.499666, 0.514328, 0.528894, 0.543334, 0.557615,
    0.571706, 0.585576, 0.599192, 0.612523, 0.625538, 0.638204, 0.650491, 0.662367,
    0.673800, 0.685195, 0.696947, 0.709009, 0.721333, 0.733873, 0.746581, 0.759410,
    0.772314, 0.785244, 0.798154, 0.810997, 0.823726, 0.836293, 0.848651, 0.860754,
    0.872554, 0.884003, 0.895056, 0.905664, 0.915781, 0.925359, 0.934352, 0.942712,
    0.950392, 0.957345, 0.963524, 0.968881, 0.973370, 0.976944, 0.979555, 0.981156,
    0.981700, 0.981700, 0.981700, 0.981700, 0.981699, 0.981699, 0.981699, 0.981698,
    0.981697, 0.981697, 0.981696, 0.981695, 0.981694, 0.981693, 0.981692, 0.981691,
    0.981689, 0.981688, 0.981687, 0.981685, 0.981684, 0.981682, 0.981680, 0.981678,
    0.981676, 0.981674, 0.981672, 0.981670, 0.981668, 0.981666, 0.981663, 0.981661,
    0.981658, 0.980288, 0.976300, 0.969869, 0.961169, 0.950374, 0.937659, 0.923199,
    0.907168, 0.889741, 0.871093, 0.851397, 0.830828, 0.809561, 0.787771, 0.765632,
    0.743319, 0.721005, 0.698866, 0.677076, 0.655810, 0.635242, 0.615547, 0.596900,
    0.579474, 0.563444, 0.548986, 0.536273, 0.525480, 0.516782, 0.510353, 0.506367,
    0.505000, 0.506366, 0.510349, 0.516774, 0.525466, 0.536251, 0.548955, 0.563404,
    0.579422, 0.596835, 0.615470, 0.635151, 0.655704, 0.676955, 0.698729, 0.720853,
    0.743150, 0.765447, 0.787571, 0.809345, 0.830596, 0.851149, 0.870830, 0.889465,
    0.906878, 0.922896, 0.937345, 0.950049, 0.960834, 0.969526, 0.975951, 0.979934,
    0.981300, 0.979496, 0.974238, 0.965757, 0.954281, 0.940043, 0.923271, 0.904197,
    0.883050, 0.860061, 0.835460, 0.809478, 0.782344, 0.754289, 0.725543, 0.696337,
    0.666900, 0.637463, 0.608257, 0.579511, 0.551456, 0.524322, 0.498340, 0.473739,
    0.450750, 0.429603, 0.410529, 0.393757, 0.379519, 0.368043, 0.359562, 0.354304,
    0.352500, 0.352633, 0.353025, 0.353661, 0.354528, 0.355615, 0.356906, 0.358391,
    0.360054, 0.361883, 0.363866, 0.365988, 0.368237, 0.370600, 0.373063, 0.375614,
    0.378239, 0.380925, 0.383660, 0.386429, 0.389220, 0.392020, 0.394816, 0.397594,
    0.400341, 0.403045, 0.405692, 0.408269, 0.410763, 0.413160, 0.415449, 0.417615,
};

}  // namespace

// The trailing () value-initialises the block, so every table starts at zero before the builders
// write it.
DistortionDataProvider::DistortionDataProvider()
    : m_storage(new double[static_cast<std::size_t>(kEntryCount) * kPointCount]()) {
  for (int e = 0; e < kEntryCount; ++e) {
    // Keys not listed in kKeys keep a null data pointer, which is how FindEntry tells held keys
    // from gaps. The e-th listed key owns the e-th slice of kPointCount doubles.
    Entry& entry = m_entries[kKeys[e]];
    entry.count = kPointCount;
    entry.data = m_storage.get() + static_cast<std::size_t>(e) * kPointCount;
  }
  GenerateCurves();
}

// The unique_ptr frees the single block; every Entry's data pointer points into it and is invalid
// afterwards.
DistortionDataProvider::~DistortionDataProvider() = default;

// Function-local static initialisation runs once even with concurrent first calls. Members are
// initialised in declaration order, so randomStateAfter captures the generator only after the bank
// has finished drawing.
const DistortionDataProvider& DistortionDataProvider::Shared() {
  struct Built {
    DistortionDataProvider bank;
    std::uint32_t randomStateAfter = RandomState();  // initialised after the bank
  };
  static const Built built;
  // Reseeding on every call, not just the first, leaves the generator in the same state whether or
  // not this call built the bank.
  SeedRandom(built.randomStateAfter);
  return built.bank;
}

const DistortionDataProvider::Entry* DistortionDataProvider::FindEntry(int key) const {
  // Rejects negative keys, keys of 82 or more, and in-range gaps such as 10..12 or 22.
  if (key < 0 || key >= kKeyCount || m_entries[key].data == nullptr) return nullptr;
  return &m_entries[key];
}

int DistortionDataProvider::CurveTypeEntry(int type) {
  // Ids outside 0..41 fall back to key 0, the linear ramp, instead of indexing past the table.
  return type >= 0 && type < kCurveTypeCount ? kTypeToEntry[type] : 0;
}

// Builders that run before BuildRandomFamilies must not draw, and its own draws per point must not
// change; either would shift every random value that follows.
void DistortionDataProvider::GenerateCurves() {
  // Nothing else may draw between the seed and the last random family.
  SeedRandom(1600);
  BuildShapers();
  BuildFolds();
  BuildRandomFamilies();
  BuildSteppedFamilies();
  BuildHarmonicFamilies();
  BuildStoredAndSaturators();
}

void DistortionDataProvider::BuildSoftKneeLimiter(double* data, double threshold,
                                                  double kneeWidth, double ratio) {
  // Example with threshold 0.5, width 0.2 and ratio 4: the knee runs from 0.4 to 0.6.
  const double kneeStart = threshold - kneeWidth / 2.0;
  const double kneeEnd = threshold + kneeWidth / 2.0;
  // Starting at kneeStart only matters if a point could lie above the knee without any point
  // inside it; with rising x the knee points overwrite it first.
  double held = kneeStart;  // the knee's last value, held flat above the knee
  FillOdd(data, [&](int, double x) {
    if (x < kneeStart) return x;
    if (x < kneeEnd) {
      const double e = x - threshold + kneeWidth / 2.0;
      // Quadratic bend: with ratio 4, x = 0.5 gives e = 0.1 and held = -0.75 * 0.01 / 0.4 + 0.5 =
      // 0.48125. At kneeStart e is 0, so the curve joins x without a step.
      held = (1.0 / ratio - 1.0) * e * e / (2.0 * kneeWidth) + x;
    }
    // Points inside the knee return the value just computed; points above it keep the last knee
    // value, giving the flat top.
    return held;
  });
}

void DistortionDataProvider::BuildShapers() {
  FillLinearRamp(Data(0), kN);

  // Compressor and soft-knee compressor.
  FillOdd(Data(1), [](int, double x) { return x < 0.6 ? x : (x - 0.6) * 0.25 + 0.6; });
  // Passes x below 0.6, bends quadratically from 0.6 to 0.8, and follows slope 0.25 above. The
  // pieces meet: at 0.6, u = 0 gives 0.6; at 0.8, u = 0.2 gives 0.8 - 0.075 = 0.725, which also
  // equals (0.8 - 0.7) * 0.25 + 0.7.
  FillOdd(Data(2), [](int, double x) {
    if (x < 0.6) return x;
    if (x < 0.7 + 0.1) {
      const double u = (x - 0.7) + 0.1;
      return u * (-0.75) * u / 0.4 + x;
    }
    return (x - 0.7) * 0.25 + 0.7;
  });

  // Limiter and soft-knee limiter.
  FillOdd(Data(3), [](int, double x) { return x < 0.5 ? x : 0.5; });
  // With these numbers the top sits at the knee's last value, just under 0.6 - 0.75 * 0.04 / 0.4 =
  // 0.525.
  BuildSoftKneeLimiter(Data(4), 0.5, 0.2, 4.0);

  FillOdd(Data(5), [](int, double x) { return TableSin(x * kPi / 2.0); });
  // Dividing by atan(1) makes the clamped input of 1 map to 1; every x from 1/1.777 up to 1 gives
  // that top value.
  const double atanOne = TableAtan(1.0);
  FillOdd(Data(6),
          [=](int, double x) { return TableAtan(std::clamp(x * 1.777, -1.0, 1.0)) / atanOne; });
  FillOdd(Data(7), [](int, double x) {
    // The denominator coefficient is one less than the numerator's, so x = 1 gives 70.686... /
    // 70.686... = 1 and the curve reaches exactly 1.
    return x * 70.68609865470853 / (std::fabs(x) * 69.68609865470853 + 1.0);
  });
  // A hard step: points 0 and 1 output 0, every other point 1, and the mirror gives -1.
  FillOdd(Data(8), [](int i, double) { return i < 2 ? 0.0 : 1.0; });
  const double k = std::fabs(TableLog(0.00390625));
  // Point 0 has x = 1/511, below 1/256 (the argument that defines k); it is pinned to 0 and not
  // computed from the logarithm.
  FillOdd(Data(9), [=](int i, double x) { return i == 0 ? 0.0 : (TableLog(x) + k) / k; });
}

void DistortionDataProvider::BuildFolds() {
  FillOdd(Data(13), [](int i, double x) {
    const double d = 1.0 - x;
    // A sawtooth offset with a period of 179 points, scaled by d = 1 - x, so it fades out and the
    // curve ends at 1 when x = 1.
    return ((i % 179) / 179.0 - 0.288) * d + x;
  });
  SmoothTable(Data(13), kN);

  FillOdd(Data(14), [](int i, double x) {
    double y = x - TableSin(x * 2.5 * kPi) * 0.4777 + TableSin(x * 25.0 * kPi) * 0.144 -
               TableCos(x * 77.7 * kPi) * 0.1777;
    // The first 25 points get an extra sin² bump that starts and ends at zero.
    if (i < 25) {
      const double s = TableSin(i / 25.0 * kPi);
      y += s * s;
    }
    // Clamping to 0..1 keeps the upper half non-negative; the mirror places the lower half in
    // -1..0.
    return std::clamp(y, 0.0, 1.0);
  });
  SmoothTable(Data(14), kN);

  for (int i = 0; i < kHalf; ++i) {
    const double x = PointX(i);
    const double p = TableSin(x * 4.0 * kPi) * 0.35777 + x;
    SetPair(Data(15), i, p, -p);
    // Keys 15 and 16 share the upper half p; key 16's lower half also subtracts a cosine term, so
    // unlike key 15 it is not odd.
    SetPair(Data(16), i, p, -(p - TableCos(x * 3.0 * kPi) * 0.1777));
  }
  SmoothTable(Data(15), kN);
  SmoothTable(Data(16), kN);

  FillOdd(Data(17), [](int i, double x) {
    // Points below 128 follow 1.94x, reaching about 0.968 at i = 127. From i = 128 the value falls
    // linearly from 0.97 (i = 128) to about 0.729 (i = 255).
    return i < 128 ? (x + x) * 0.97 : (1.0 - (i - 128) * 0.0078125) * 0.2425 + 0.7275;
  });
  // The sine term is scaled by 1 - x, so it vanishes at x = 1 and the curve ends at 1.
  FillOdd(Data(18), [](int, double x) { return TableSin(x * kPi) * (1.0 - x) + x; });

  double* e19 = Data(19);
  double* e20 = Data(20);
  double* e21 = Data(21);
  for (int i = 0; i < kHalf; ++i) {
    const double x = PointX(i);
    const double d = 1.0 - x;
    const double v19 = std::clamp(TableSin(x * 7.77 * kPi) * 0.1 * d +
                                 (TableSin(2.0 * x * kPi) * 0.4 + x) +
                                 TableCos(x * 21.0 * kPi) * 0.2 * d,
                             0.0, 1.0);
    const double v20 = TableCos(x * 7.0 * kPi) * 0.3 * d +
                       (TableSin(2.0 * x * kPi - 1.0084512418023237) * 0.3777 + x) -
                       TableSin(x * 17.0 * kPi) * 0.15 * d;
    SetPair(e19, i, v19, -v19);
    SetPair(e20, i, v20, -v20);
  }
  // Key 21 is assembled from key 20's lower half (positions 0..255) and key 19's upper half. It
  // must be copied before the smoothing below changes 19 and 20.
  std::copy(e20, e20 + kHalf, e21);
  std::copy(e19 + kHalf, e19 + kN, e21 + kHalf);
  for (double* e : {e19, e20, e21}) SmoothTable(e, kN);
  // Normalising after smoothing restores a peak of exactly 1 to each of the three tables.
  for (double* e : {e19, e20, e21}) NormalizePeak(e, kN, 1.0);
}

void DistortionDataProvider::BuildRandomFamilies() {
  double* e23 = Data(23);
  double* e24 = Data(24);
  double* e25 = Data(25);
  double a = 0.0;  // carried from point to point
  double b = 0.0;
  // Each point draws 2 values, plus 1 when i is even and 1 more when i is a multiple of 4: 704
  // draws over the loop.
  for (int i = 0; i < kHalf; ++i) {
    const double x = PointX(i);
    const double d = 1.0 - x;
    // a is redrawn every fourth point and b every second; between redraws they keep their previous
    // value, so a accumulates through a * 0.5 + x.
    if (i % 4 == 0) a = DrawBipolar();
    if (i % 2 == 0) b = DrawBipolar();
    const double c = DrawUnipolar();
    DrawRandom();  // drawn and discarded: it fixes the positions of all later draws
    b = b * 0.6;
    a = a * 0.5 + x;
    b = b + x;
    const double f = (2.0 * c - 1.0) * 0.7 + x;
    if (i < 25) a = a + TableSin(i / 25.0 * kPi * 3.0) * 0.5;
    if (i < 32) {
      const double s = TableSin(2.0 * (i / 32.0 * kPi));
      b = b + 0.5 * (s * s);
    }
    b = b * d;
    const double g = f + TableSin(x * kPi * 10.0) * 0.5 * d;
    // The three tables rotate three curves: each upper half uses one of a, b, g and each lower
    // half the negation of another, so none of them is odd.
    SetPair(e23, i, a, -b);
    SetPair(e24, i, b, -g);
    SetPair(e25, i, g, -a);
  }
  // Clamping runs before smoothing so smoothing starts from values already within -1..1.
  for (double* e : {e23, e24, e25}) ClampBufferToUnit(e, kN);
  for (double* e : {e23, e24, e25}) SmoothTable(e, kN);

  double* e27 = Data(27);
  double* e28 = Data(28);
  double p = 0.0;  // carried from point to point
  // One draw per point plus one more on odd points: 384 draws. The draw order, r1 before r2, is
  // part of what fixes the values.
  for (int i = 0; i < kHalf; ++i) {
    const double x = PointX(i);
    const double d = 1.0 - x;
    const double r1 = DrawUnipolar();
    if (i % 2 == 1) {
      const double r2 = DrawUnipolar();
      // p is redrawn only on odd points and decays by 0.777 on every point in between.
      p = (2.0 * r2 - 1.0) * x;
    }
    p = p * 0.777;
    const double q = (2.0 * r1 - 1.0) * 0.44;
    const double s2 = TableSin(2.0 * x * kPi);
    const double s4 = TableSin(x * 4.0 * kPi);
    // The bump and the s4 term apply only where their sines are positive, so they lift the curve
    // in alternating bands only.
    const double bump = s2 > 0.0 ? s2 * 1.25 * s2 * d + q : 0.0;
    const double base = (s4 > 0.0 ? s4 * d + x * 0.75 : x * 0.75) + bump;
    const double v28 =
        TableCos(x * 10.0 * kPi) * 0.25 + base - TableSin(x * 12.0 * kPi) * (d * 0.4) + p;
    const double v27 = TableSin(x * 8.0 * kPi) * 0.25 + q + (s4 + x);
    SetPair(e28, i, v28, -v28);
    SetPair(e27, i, v27, -v27);
  }
  ClampBufferToUnit(e27, kN);
  ClampBufferToUnit(e28, kN);
  SmoothTable(e27, kN);
  SmoothTable(e28, kN);
}

void DistortionDataProvider::BuildSteppedFamilies() {
  // The offset (i % 32 - 15.5) / 31 is a sawtooth in -0.5..0.5 every 32 points, scaled by 1 - x.
  FillOdd(Data(29), [](int i, double x) { return ((i % 32) - 15.5) / 31.0 * (1.0 - x) + x; });
  NormalizePeak(Data(29), kN, 1.0);

  double c = 0.5;
  for (int i = 0; i < kHalf; ++i) {
    const double x = PointX(i);
    const double e = (1.0 - x) * c;
    // The upper half carries an extra +0.2 that the lower half lacks.
    SetPair(Data(30), i, x + 0.2 + e, -(e + x));
    // The flip comes after the point is written, so point 0 uses +0.5, points 1..32 use -0.5,
    // 33..64 use +0.5, and so on.
    if (i % 32 == 0) c = -c;
  }
  NormalizePeak(Data(30), kN, 1.0);

  c = 0.0;
  for (int i = 0; i < kHalf; ++i) {
    const double x = PointX(i);
    const double d = 1.0 - x;
    const double e = d * c;
    // The lower half scales the offset again by d, damping it more as x approaches 1.
    SetPair(Data(31), i, e + x, -(e * d + x));
    // c starts at 0, so the flips have no effect until i = 21 sets it to 1: points 0..21 carry no
    // offset, 22..42 use +1, 43..63 use -1, and the sign alternates every 21 points after that.
    if (i % 21 == 0) c = -c;
    if (i == 21) c = 1.0;
  }
  NormalizePeak(Data(31), kN, 1.0);

  for (int i = 0; i < kHalf; ++i) {
    const double x = PointX(i);
    const double d = 1.0 - x;
    SetPair(Data(32), i, TableSin(x * 4.0 * kPi) * 1.25 * d + x,
            -(TableSin(x * 8.0 * kPi) * 1.5 * d * d + x));
  }
  ClampBufferToUnit(Data(32), kN);

  // Noise gate.
  FillOdd(Data(34), [](int, double x) {
    if (x < 0.25) return 0.0;
    // The gate is closed below 0.25 and opens over 0.25..0.5: at 0.25 the sine is 0, and at 0.5
    // its argument is π/2, giving 0.5, which matches x above.
    if (x < 0.5) return TableSin((x - 0.25) * 4.0 * kPi / 2.0) * x;
    return x;
  });
  FillOdd(Data(35), [](int, double x) {
    // Above 0.8 the slope drops to 0.2, so x = 1 gives 0.84. Below, sin(πx/0.8) is 0 at x = 0.8,
    // so both pieces give 0.8 there.
    if (x >= 0.8) return x - (x - 0.8) * 0.8;
    const double s = TableSin(x / 0.8 * kPi);
    return x - s * s * s * 0.2;
  });
  // Inverting curve: 1 next to the centre falling to 0 at the ends.
  FillOdd(Data(39), [](int i, double) { return 1.0 - i * 0.00392156862745098; });
}

void DistortionDataProvider::BuildHarmonicFamilies() {
  FillOdd(Data(42), [](int, double x) {
    return (TableCos(x * 8.0 * kPi) * 0.5 + TableSin(2.0 * x * 8.0 * kPi) * 0.5) * (1.0 - x) + x;
  });
  FillOdd(Data(43), [](int, double x) {
    return (TableCos(x * 6.0 * kPi) * 0.5 + TableSin(2.0 * x * 6.0 * kPi) * 0.5 +
            TableCos(4.0 * x * 6.0 * kPi) * 0.5) *
               (1.0 - x) +
           x;
  });
  FillOdd(Data(44), [](int, double x) {
    const double d = 1.0 - x;
    return (TableSin(3.0 * x * 5.0 * kPi) * 0.5 + TableCos(5.0 * x * kPi) * 0.5 +
            TableSin(5.0 * x * 5.0 * kPi) * 0.5) *
               d * d +
           x;
  });
  FillOdd(Data(45), [](int, double x) {
    const double d = 1.0 - x;
    return (TableSin(3.0 * x * 4.0 * kPi) * 0.5 + TableCos(4.0 * x * kPi) * 0.5 +
            TableCos(4.0 * x * 4.0 * kPi) * 0.5 + TableCos(5.0 * x * 4.0 * kPi) * 0.5) *
               d * d +
           x;
  });
  // Normalising lets these four harmonic sums peak at exactly 1 whatever their raw overshoot.
  for (int key : {42, 43, 44, 45}) NormalizePeak(Data(key), kN, 1.0);

  // Eight half tables over u = i/256 (not x), then overwritten at fixed places.
  double A[kHalf], B[kHalf], C[kHalf], D[kHalf], E[kHalf], F[kHalf], G[kHalf], H[kHalf];
  double sign = -1.0;
  for (int i = 0; i < kHalf; ++i) {
    // Unlike x, u starts at 0 and ends at 255/256, so these tables follow a slightly shifted
    // input.
    const double u = i / 256.0;
    const double s1 = TableSin(u * kPi);
    const double s2 = TableSin(2.0 * u * kPi);
    A[i] = u + 0.2 * s1 + 0.1 * std::fabs(TableSin(4.0 * u * kPi));
    B[i] = u + 0.25 * s1 + 0.15 * std::fabs(TableSin(6.0 * u * kPi));
    C[i] = u + 0.25 * s1 + 0.15 * std::fabs(TableSin(10.0 * u * kPi));
    D[i] = u + 0.2 * s1 + 0.25 * std::fabs(TableSin(8.0 * u * kPi));
    // sign starts at -1 and flips at i = 0, so the first 42-point sawtooth is positive and each
    // later one alternates.
    if (i % 42 == 0) sign = -sign;
    const double v = (i % 42) / 42.0 * sign * 1.5 * (1.0 - u);
    E[i] = u - 0.2 * s1 + v;
    F[i] = u - 0.1 * s1 + v;
    const double w = (i % 64) * 0.015625 * 1.75 * (1.0 - u);
    G[i] = u + 0.1 * s2 + w;
    H[i] = u + 0.2 * s2 + w;
  }
  // A[74] and C[74] are read before the overwrites below, which replace both; reading them later
  // would copy the replaced values.
  const double a74 = A[74];
  const double c74 = C[74];
  // Fills both ends inclusive: fill(A, 5, 6, 0.0) sets A[5] and A[6].
  auto fill = [](double* t, int from, int to, double v) { std::fill(t + from, t + to + 1, v); };
  fill(A, 5, 6, 0.0);
  fill(A, 7, 43, 1.0);
  fill(A, 44, 54, 0.0);
  fill(A, 55, 99, a74);
  fill(A, 100, 116, 1.0);
  fill(A, 117, 154, a74);
  fill(A, 200, 216, 1.0);
  fill(B, 7, 43, 0.0);
  fill(B, 150, 199, 1.0);
  fill(B, 200, 216, 0.0);
  for (int k = 17; k <= 24; ++k) C[k] = 0.1 * C[k];
  for (int k = 25; k <= 53; ++k) C[k] = 0.001 * (k - 25);
  for (int k = 54; k <= 74; ++k) C[k] = 0.01 * (k - 25);
  // Uses the saved c74, since C[74] was just rewritten to 0.49 by the loop above.
  for (int k = 75; k <= 154; ++k) C[k] = c74 + 0.19 + 0.01 * (k - 55);
  fill(D, 17, 53, 1.0);
  fill(D, 150, 199, 0.0);
  for (int i = 0; i < kHalf; ++i) {
    // Each pair of half tables forms one table: the first of the pair gives the upper half, the
    // second negated gives the lower half.
    SetPair(Data(46), i, A[i], -B[i]);
    SetPair(Data(47), i, C[i], -D[i]);
    SetPair(Data(48), i, E[i], -F[i]);
    SetPair(Data(49), i, G[i], -H[i]);
  }
  ClampBufferToUnit(Data(46), kN);
  ClampBufferToUnit(Data(47), kN);
  NormalizePeak(Data(48), kN, 1.0);
  NormalizePeak(Data(49), kN, 1.0);
  SmoothTable(Data(49), kN);

  // Two drifting offsets, one for each side, then damped in fixed regions.
  double* e50 = Data(50);
  // p moves by s, and s shrinks by 0.00525 each point; s changes sign whenever p lies outside
  // ±0.2. q and t drift the same way with their own step.
  double p = 0.0, s = 0.0108025;
  double q = 0.0, t = 0.00025;
  for (int i = 0; i < kHalf; ++i) {
    const double x = PointX(i);
    if (p > 0.2 || p < -0.2) s = -s;
    p = p + s;
    s = s - 0.00525;
    if (q > 0.2 || q < -0.2) t = -t;
    q = q - t;
    t = t - 0.0005;
    SetPair(e50, i, x + p, -(x + q));
  }
  // Positions 100..116 lie inside 75..174 and are scaled again below, ending at 0.25 × 0.25 =
  // 0.0625.
  for (int i = 75; i <= 174; ++i) e50[kHalf + i] *= 0.25;
  // These loops index the lower half directly through its mirror position kHalf - 1 - i.
  for (int i = 25; i <= 74; ++i) e50[kHalf - 1 - i] *= 0.1;
  for (int i = 100; i <= 116; ++i) e50[kHalf + i] *= 0.25;
  for (int i = 200; i <= 216; ++i) e50[kHalf - 1 - i] *= 0.25;
  // Clamping comes last, after the drift and damping may have pushed values past ±1.
  ClampBufferToUnit(e50, kN);
}

void DistortionDataProvider::BuildStoredAndSaturators() {
  // Copies the drawn curves unchanged; they are not mirrored, clamped or smoothed.
  std::copy(kDrawnCurve60, kDrawnCurve60 + kN, Data(60));
  std::copy(kDrawnCurve77, kDrawnCurve77 + kN, Data(77));

  FillOdd(Data(kOutputSaturatorEntry),
          [](int, double x) { return std::min(1.0, TableSin(x * kPi / 2.0) * 1.16); });
  FillOdd(Data(kInputSaturatorEntry), [](int, double x) {
    return TableSin(2.0 * x * kPi) * (1.0 - x) + x - TableCos(x * 3.0 * kPi) * x -
           TableCos(x * 6.0 * kPi) * (x * x);
  });
  // The raw sum of sine and cosine terms has no fixed peak; normalising sets its largest magnitude
  // to 1.
  NormalizePeak(Data(kInputSaturatorEntry), kN, 1.0);
}

}  // namespace Quarnholt
