#include "voice/OscFilterLanes.h"

#include <cmath>
#include <numbers>

#include "platform/dsp/SimdLanes.h"

namespace Quarnholt {

namespace {

// The lanes' code is written once for either width (GCC vector types; comparisons give lanes of
// all ones or zeros, and a ? b : c selects lane by lane) and always inlined: into the plain loops,
// and into the AVX2 ones compiled for it (see platform/dsp/SimdLanes.h).
using SimdLanes::kLanes;
using SimdLanes::Load;
using SimdLanes::MaskOf;
using SimdLanes::Splat;
using SimdLanes::V2;
using SimdLanes::V4;
using M2 = long long __attribute__((vector_size(16)));
// The four-double helpers pass their vectors by value, which would change the calling convention
// of plain code; they are only ever inlined into the AVX2 loops.
#pragma GCC diagnostic ignored "-Wpsabi"

template <class W>
KV_LANES W Select(MaskOf<W> mask, W yes, W no) {
  return mask ? yes : no;
}
// The vector of lane(0), lane(1), ...
template <class W, class F>
KV_LANES W Gather(F lane) {
  if constexpr (kLanes<W> == 2)
    return W{lane(0), lane(1)};
  else
    return W{lane(0), lane(1), lane(2), lane(3)};
}

// Rows m[j] (lane j's values at frames i..i + L - 1) to columns (frame i + t's values of every
// lane) and back: the lanes then load and store whole registers, L frames at a time, instead of
// one lane at a time on every sample.
template <class W>
KV_LANES void Transpose(W (&m)[kLanes<W>]) {
  if constexpr (kLanes<W> == 2) {
    using I = long long __attribute__((vector_size(16)));
    const W a = __builtin_shuffle(m[0], m[1], I{0, 2});
    const W b = __builtin_shuffle(m[0], m[1], I{1, 3});
    m[0] = a;
    m[1] = b;
  } else {
    using I = long long __attribute__((vector_size(32)));
    const W t0 = __builtin_shuffle(m[0], m[1], I{0, 4, 2, 6});
    const W t1 = __builtin_shuffle(m[0], m[1], I{1, 5, 3, 7});
    const W t2 = __builtin_shuffle(m[2], m[3], I{0, 4, 2, 6});
    const W t3 = __builtin_shuffle(m[2], m[3], I{1, 5, 3, 7});
    m[0] = __builtin_shuffle(t0, t2, I{0, 1, 4, 5});
    m[1] = __builtin_shuffle(t1, t3, I{0, 1, 4, 5});
    m[2] = __builtin_shuffle(t0, t2, I{2, 3, 6, 7});
    m[3] = __builtin_shuffle(t1, t3, I{2, 3, 6, 7});
  }
}

// Frames i.. of the L buffers rows[0..L): m[t] holds frame i + t of every lane.
template <class W>
KV_LANES void LoadColumns(const double* const* rows, int i, W (&m)[kLanes<W>]) {
#pragma GCC unroll 4
  for (int j = 0; j < kLanes<W>; ++j) m[j] = Load<W>(rows[j] + i);
  Transpose<W>(m);
}

// The way back: frame i + t of every lane from m[t] into the L buffers rows[0..L).
template <class W>
KV_LANES void StoreColumns(double* const* rows, int i, W (&m)[kLanes<W>]) {
  Transpose<W>(m);
#pragma GCC unroll 4
  for (int j = 0; j < kLanes<W>; ++j) {
    const W v = m[j];
    std::memcpy(rows[j] + i, &v, sizeof v);
  }
}

// The frames of V registers of lanes through step(v, x, c): whole registers of L frames loaded
// and stored transposed, the last frames lane by lane. Cutoffs are read only where they move.
template <class W, int V, bool kMoving, class Step>
KV_LANES void RunFrames(const double* const* in, const double* const* cutoff, double* const* out,
                        int frames, const Step& step) {
  constexpr int L = kLanes<W>;
  const W zero = Splat<W>(0.0);
  int i = 0;
  for (; i + L <= frames; i += L) {
    W x[V][L], c[V][L], y[V][L];
#pragma GCC unroll 4
    for (int v = 0; v < V; ++v) {
      LoadColumns<W>(in + L * v, i, x[v]);
      if constexpr (kMoving) LoadColumns<W>(cutoff + L * v, i, c[v]);
    }
#pragma GCC unroll 4
    for (int t = 0; t < L; ++t) {
#pragma GCC unroll 4
      for (int v = 0; v < V; ++v) y[v][t] = step(v, x[v][t], kMoving ? c[v][t] : zero);
    }
#pragma GCC unroll 4
    for (int v = 0; v < V; ++v) StoreColumns<W>(out + L * v, i, y[v]);
  }
  for (; i < frames; ++i) {
#pragma GCC unroll 4
    for (int v = 0; v < V; ++v) {
      const W x = Gather<W>([&](int j) { return in[L * v + j][i]; });
      const W c = kMoving ? Gather<W>([&](int j) { return cutoff[L * v + j][i]; }) : zero;
      const W o = step(v, x, c);
#pragma GCC unroll 4
      for (int j = 0; j < L; ++j) out[L * v + j][i] = o[j];
    }
  }
}

// The cutoff as the filters' Process curves it: linear, square or cube.
template <class W>
KV_LANES W Curved(W c, MaskOf<W> square, MaskOf<W> cube) {
  const W c2 = c * c;
  return Select(square, c2, Select(cube, c2 * c, c));
}

// Every cutoff of the run lies in [0, 1] (no NaN): the Butterworth prewarp then stays on the
// polynomial's side of SineAndCosine.
bool InUnitRange(const double* x, int frames) {
  bool inside = true;
  for (int i = 0; i < frames; ++i) inside &= x[i] >= 0.0 && x[i] <= 1.0;
  return inside;
}


}  // namespace

OscFilterLanes::OscFilterLanes() {
  m_spareLowPass.SetMode(QhFilterPaulKellett::kLowPass);
  m_spareLowPass.Reset();
  m_spareBiquad.Reset();
  // Made for the zeros they are fed, so they never hold a register in its moving form.
  m_spareLowPass.Process(0.0, 0.0, 0.0);
  m_spareBiquad.Process(0.0, 0.0, 0.0);
}

void OscFilterLanes::AddLane(OscFilterBank& bank, OscFilterBank::Member member, const Lane& lane) {
  switch (member) {
    case OscFilterBank::kPaulKellettHighPass:
      m_paulKellett[m_paulKellettCount] = lane;
      m_paulKellett[m_paulKellettCount++].filter = &bank.paulKellettHighPass;
      break;
    case OscFilterBank::kButterworthHighPass:
      m_butterworth[m_butterworthCount] = lane;
      m_butterworth[m_butterworthCount].highPass = true;
      m_butterworth[m_butterworthCount++].filter = &bank.butterworthHighPass;
      break;
    case OscFilterBank::kButterworthLowPass:
      m_butterworth[m_butterworthCount] = lane;
      m_butterworth[m_butterworthCount++].filter = &bank.butterworthLowPass;
      break;
    default:
      m_paulKellett[m_paulKellettCount] = lane;
      m_paulKellett[m_paulKellettCount++].filter = &bank.paulKellettLowPass;
      break;
  }
}

bool OscFilterLanes::Add(OscFilterUnit& unit, const double* in, const double* cutoff,
                         bool cutoffConstant, double resonance, double* left, double* right,
                         bool noZeros) {
  if (m_paulKellettCount + m_butterworthCount >= kMaxLanes) return false;
  AddLane(unit.m_bankA, unit.m_left,
          {nullptr, false, in, cutoff, cutoffConstant, noZeros, resonance, left, false});
  AddLane(unit.m_bankB, unit.m_right,
          {nullptr, false, in, cutoff, cutoffConstant, noZeros, resonance, right, false});
  return true;
}

template <class W, int V, bool kMoving, bool kPlain>
KV_LANES void OscFilterLanes::PaulKellettLanes(const Lane* lanes, int frames) {
  using M = MaskOf<W>;
  constexpr int L = kLanes<W>;
  QhFilterPaulKellett* filter[L * V];
  const double* in[L * V];
  const double* cutoff[L * V];
  double* out[L * V];
  W b0[V], b1[V], b2[V], b3[V], f[V], fb[V], r[V], offset[V], curved[V];
  M lowPass[V], highPass[V], bandPass[V], square[V], cube[V];
  for (int n = 0; n < L * V; ++n) {
    filter[n] = static_cast<QhFilterPaulKellett*>(lanes[n].filter);
    in[n] = lanes[n].in;
    cutoff[n] = lanes[n].cutoff;
    out[n] = lanes[n].out;
  }
  for (int v = 0; v < V; ++v) {
    QhFilterPaulKellett* const* p = filter + L * v;
    const Lane* lane = lanes + L * v;
    b0[v] = Gather<W>([&](int j) { return p[j]->m_b0; });
    b1[v] = Gather<W>([&](int j) { return p[j]->m_b1; });
    b2[v] = Gather<W>([&](int j) { return p[j]->m_b2; });
    b3[v] = Gather<W>([&](int j) { return p[j]->m_b3; });
    f[v] = Gather<W>([&](int j) { return p[j]->LimitedCutoff(); });
    fb[v] = Gather<W>([&](int j) { return p[j]->m_feedback; });
    r[v] = Gather<W>([&](int j) { return lane[j].resonance; });
    offset[v] = Gather<W>([&](int j) { return p[j]->m_cutoffOffset; });
    curved[v] = Gather<W>([&](int j) { return p[j]->m_curvedCutoff; });
    const W mode = Gather<W>([&](int j) { return static_cast<double>(p[j]->m_mode); });
    const W curve = Gather<W>([&](int j) { return static_cast<double>(p[j]->m_cutoffCurve); });
    lowPass[v] = mode == Splat<W>(QhFilterPaulKellett::kLowPass);
    highPass[v] = mode == Splat<W>(QhFilterPaulKellett::kHighPass);
    bandPass[v] = mode == Splat<W>(QhFilterPaulKellett::kBandPass);
    square[v] = curve == Splat<W>(QhFilterPaulKellett::kCurveSquare);
    cube[v] = curve == Splat<W>(QhFilterPaulKellett::kCurveCube);
  }
  const W zero = Splat<W>(0.0);
  // One sample of register v's lanes: input x, cutoff c (read only where they move).
  const auto step = [&](int v, W x, W c) __attribute__((always_inline)) {
    if constexpr (kMoving) {
      curved[v] = Curved<W>(c, square[v], cube[v]);
      const W g = curved[v] + offset[v];
      f[v] = Select<W>(g < Splat<W>(0.01), Splat<W>(0.01),
                       Select<W>(g > Splat<W>(0.99), Splat<W>(0.99), g));
      fb[v] = r[v] / (Splat<W>(1.0) - f[v]) + r[v];
    }
    const W n0 = b0[v] + f[v] * ((x - b0[v]) + fb[v] * (b0[v] - b1[v]));
    const W n1 = b1[v] + f[v] * (n0 - b1[v]);
    const W n2 = b2[v] + f[v] * (n1 - b2[v]);
    const W n3 = b3[v] + f[v] * (n2 - b3[v]);
    if constexpr (kPlain) {
      b0[v] = n0;
      b1[v] = n1;
      b2[v] = n2;
      b3[v] = n3;
      return n3;
    } else {
      // An input of exactly 0 leaves the state and gives 0.
      const M silent = x == zero;
      const W y = Select<W>(lowPass[v], n3,
                            Select<W>(highPass[v], x - n3, Select<W>(bandPass[v], n0 - n3, zero)));
      b0[v] = Select<W>(silent, b0[v], n0);
      b1[v] = Select<W>(silent, b1[v], n1);
      b2[v] = Select<W>(silent, b2[v], n2);
      b3[v] = Select<W>(silent, b3[v], n3);
      return Select<W>(silent, zero, y);
    }
  };
  RunFrames<W, V, kMoving>(in, cutoff, out, frames, step);
  for (int n = 0; n < L * V; ++n) {
    QhFilterPaulKellett& p = *filter[n];
    const int v = n / L;
    const int lane = n % L;
    p.m_b0 = b0[v][lane];
    p.m_b1 = b1[v][lane];
    p.m_b2 = b2[v][lane];
    p.m_b3 = b3[v][lane];
    if (kMoving && frames > 0) {
      p.m_processedCutoff = cutoff[n][frames - 1];
      p.m_processedResonance = lanes[n].resonance;
      p.m_curvedCutoff = curved[v][lane];
      p.m_resonance = lanes[n].resonance;
      p.m_feedback = fb[v][lane];
    }
  }
}

// The Butterworth biquads; the high-pass's "- b1 x1" is the same operation as "+ (-b1) x1", so
// high- and low-pass lanes share one loop.
template <class W, int V, bool kMoving>
KV_LANES void OscFilterLanes::ButterworthLanes(const Lane* lanes, int frames) {
  using HighPass = BiquadTweakedButterworthHP<double>;
  using LowPass = BiquadTweakedButterworthLP<double>;
  using M = MaskOf<W>;
  constexpr int L = kLanes<W>;
  const double* in[L * V];
  const double* cutoff[L * V];
  double* out[L * V];
  HighPass* highPassFilter[L * V];
  LowPass* lowPassFilter[L * V];
  W x1[V], x2[V], y1[V], y2[V], b0[V], b1[V], a1[V], a2[V], k[V], r[V];
  M lowPass[V], square[V], cube[V];
  for (int n = 0; n < L * V; ++n) {
    in[n] = lanes[n].in;
    cutoff[n] = lanes[n].cutoff;
    out[n] = lanes[n].out;
    highPassFilter[n] = lanes[n].highPass ? static_cast<HighPass*>(lanes[n].filter) : nullptr;
    lowPassFilter[n] = lanes[n].highPass ? nullptr : static_cast<LowPass*>(lanes[n].filter);
  }
  double lane[8][L * V];
  int curve[L * V];
  double isLow[L * V];
  for (int n = 0; n < L * V; ++n) {
    if (const HighPass* h = highPassFilter[n]) {
      const double s[8] = {h->m_x1, h->m_x2, h->m_y1, h->m_y2, h->m_b0, -h->m_b1, h->m_a1, h->m_a2};
      for (int j = 0; j < 8; ++j) lane[j][n] = s[j];
      curve[n] = h->m_cutoffCurve;
      isLow[n] = 0.0;
    } else {
      const LowPass* l = lowPassFilter[n];
      const double s[8] = {l->m_x1, l->m_x2, l->m_y1, l->m_y2, l->m_b0, l->m_b1, l->m_a1, l->m_a2};
      for (int j = 0; j < 8; ++j) lane[j][n] = s[j];
      curve[n] = l->m_cutoffCurve;
      isLow[n] = 1.0;
    }
  }
  for (int v = 0; v < V; ++v) {
    const int p = L * v;
    W* const rows[8] = {x1 + v, x2 + v, y1 + v, y2 + v, b0 + v, b1 + v, a1 + v, a2 + v};
    for (int m = 0; m < 8; ++m) *rows[m] = Gather<W>([&](int j) { return lane[m][p + j]; });
    k[v] = Splat<W>(0.0);
    r[v] = Gather<W>([&](int j) { return lanes[p + j].resonance; });
    lowPass[v] = Gather<W>([&](int j) { return isLow[p + j]; }) == Splat<W>(1.0);
    const W c = Gather<W>([&](int j) { return static_cast<double>(curve[p + j]); });
    square[v] = c == Splat<W>(HighPass::kCurveSquare);
    cube[v] = c == Splat<W>(HighPass::kCurveCube);
  }
  // One sample of register v's lanes: input x, cutoff c (read only where they move).
  const auto step = [&](int v, W x, W c) __attribute__((always_inline)) {
    if constexpr (kMoving) {
      const W curved = Curved<W>(c, square[v], cube[v]);
      const W scaled = curved * 0.5 * HighPass::kCutoffScale;
      const W w = Select<W>(Splat<W>(HighPass::kMinCutoff) < scaled, scaled,
                            Splat<W>(HighPass::kMinCutoff));
      W sine, cosine;
      SineAndCosinePolynomial<W>(std::numbers::pi * w, sine, cosine);
      k[v] = Select<W>(lowPass[v], cosine, sine) / Select<W>(lowPass[v], sine, cosine);
      const W kk = k[v] * k[v];
      const W q = (std::numbers::sqrt2 - r[v] * HighPass::kResonanceScale * std::numbers::sqrt2) * k[v];
      const W n = 1.0 / (1.0 + q + kk);
      b0[v] = n;
      const W twice = 2.0 * n;
      b1[v] = Select<W>(lowPass[v], twice, -twice);
      a1[v] = 2.0 * Select<W>(lowPass[v], 1.0 - kk, kk - 1.0) * n;
      a2[v] = (1.0 - q + kk) * n;
    }
    const W y = b0[v] * x + b1[v] * x1[v] + b0[v] * x2[v] - a1[v] * y1[v] - a2[v] * y2[v];
    x2[v] = x1[v];
    x1[v] = x;
    y2[v] = y1[v];
    y1[v] = y;
    return y;
  };
  RunFrames<W, V, kMoving>(in, cutoff, out, frames, step);
  for (int n = 0; n < L * V; ++n) {
    const int v = n / L;
    const int l = n % L;
    auto store = [&](auto& filter) {
      filter.m_x1 = x1[v][l];
      filter.m_x2 = x2[v][l];
      filter.m_y1 = y1[v][l];
      filter.m_y2 = y2[v][l];
      if (kMoving && frames > 0) {
        filter.m_lastCutoff = cutoff[n][frames - 1];
        filter.m_lastResonance = lanes[n].resonance;
        filter.m_k = k[v][l];
        filter.m_b0 = b0[v][l];
        filter.m_b1 = highPassFilter[n] ? -b1[v][l] : b1[v][l];
        filter.m_a1 = a1[v][l];
        filter.m_a2 = a2[v][l];
      }
    };
    if (highPassFilter[n])
      store(*highPassFilter[n]);
    else
      store(*lowPassFilter[n]);
  }
}

template <class W>
KV_LANES void OscFilterLanes::PaulKellettLoop(const Lane* l, int lanes, int frames, bool still,
                                              bool plain) {
  // (Plain switches: a lambda here would not be inlined, nor compiled for AVX2.)
  const int registers = lanes / kLanes<W>;
  if (still) {
    if (registers == 3)
      plain ? PaulKellettLanes<W, 3, false, true>(l, frames) : PaulKellettLanes<W, 3, false, false>(l, frames);
    else if (registers == 2)
      plain ? PaulKellettLanes<W, 2, false, true>(l, frames) : PaulKellettLanes<W, 2, false, false>(l, frames);
    else
      plain ? PaulKellettLanes<W, 1, false, true>(l, frames) : PaulKellettLanes<W, 1, false, false>(l, frames);
  } else {
    if (registers == 3)
      plain ? PaulKellettLanes<W, 3, true, true>(l, frames) : PaulKellettLanes<W, 3, true, false>(l, frames);
    else if (registers == 2)
      plain ? PaulKellettLanes<W, 2, true, true>(l, frames) : PaulKellettLanes<W, 2, true, false>(l, frames);
    else
      plain ? PaulKellettLanes<W, 1, true, true>(l, frames) : PaulKellettLanes<W, 1, true, false>(l, frames);
  }
}

template <class W>
KV_LANES void OscFilterLanes::ButterworthLoop(const Lane* l, int lanes, int frames, bool still) {
  constexpr int L = kLanes<W>;
  if (lanes / L == 2)
    still ? ButterworthLanes<W, 2, false>(l, frames) : ButterworthLanes<W, 2, true>(l, frames);
  else
    still ? ButterworthLanes<W, 1, false>(l, frames) : ButterworthLanes<W, 1, true>(l, frames);
}

#if !defined(_WIN32)
KV_AVX2 void OscFilterLanes::PaulKellettLoopAvx2(const Lane* l, int lanes, int frames, bool still,
                                                 bool plain) {
  PaulKellettLoop<V4>(l, lanes, frames, still, plain);
}
KV_AVX2 void OscFilterLanes::ButterworthLoopAvx2(const Lane* l, int lanes, int frames, bool still) {
  ButterworthLoop<V4>(l, lanes, frames, still);
}
#endif

namespace {

// Lanes that keep their cutoff and resonance through the run: the filters' stored coefficients
// hold for every sample.
// Some sample of the run is exactly 0 (either sign).
bool HasZero(const double* x, int frames) {
  M2 zero = M2{0, 0};
  ForFrames(frames, [&](int i, auto type) {
    using T = decltype(type);
    if constexpr (std::is_same_v<T, double>)
      zero[0] |= x[i] == 0.0 ? -1 : 0;
    else
      zero |= LoadAs<T>(x + i) == Broadcast<T>(0.0);
  });
  return (zero[0] | zero[1]) != 0;
}

// Every cutoff of the run is `value`.
bool SameThrough(const OscFilterLanes::Lane& lane, int frames, double value) {
  if (lane.cutoffConstant) return lane.cutoff[0] == value;
  bool same = true;
  for (int i = 0; i < frames; ++i) same &= lane.cutoff[i] == value;
  return same;
}

// Reorders the lanes, steady ones first, each side in its order.
void SteadyFirst(OscFilterLanes::Lane* lanes, int count) {
  OscFilterLanes::Lane moving[2 * OscFilterLanes::kMaxUnits + 3];
  int kept = 0, moved = 0;
  for (int n = 0; n < count; ++n) {
    if (lanes[n].steady)
      lanes[kept++] = lanes[n];
    else
      moving[moved++] = lanes[n];
  }
  for (int n = 0; n < moved; ++n) lanes[kept + n] = moving[n];
}

// Finds each lane's steadiness; steady lanes first where some are not.
template <typename Steady>
void SortBySteadiness(OscFilterLanes::Lane* lanes, int count, int frames, Steady steady) {
  int moving = 0;
  for (int n = 0; n < count; ++n) {
    lanes[n].steady = steady(lanes[n], frames);
    moving += lanes[n].steady ? 0 : 1;
  }
  if (moving > 0 && moving < count) SteadyFirst(lanes, count);
}

bool AllSteady(const OscFilterLanes::Lane* lanes, int count) {
  for (int n = 0; n < count; ++n)
    if (!lanes[n].steady) return false;
  return true;
}

}  // namespace

void OscFilterLanes::RunPaulKellett(int frames) {
  int count = m_paulKellettCount;
  if (count == 0) return;
  const bool wide = SimdLanes::UseAvx2();
  const int width = wide ? 4 : 2;
  while (count % width) m_paulKellett[count++] = {&m_spareLowPass, false, m_zeros, m_zeros, true, false, 0.0, m_sink, false};
  auto steady = [](const Lane& lane, int n) {
    const auto& p = *static_cast<const QhFilterPaulKellett*>(lane.filter);
    return lane.resonance == p.m_processedResonance && SameThrough(lane, n, p.m_processedCutoff);
  };
  // Steady lanes first, so that the moving ones share registers with each other.
  Lane* list = m_paulKellett;
  SortBySteadiness(list, count, frames, steady);
  for (int start = 0; start < count;) {
    const int left = count - start;
    const int lanes = left >= 3 * width && left != 4 * width ? 3 * width
                      : (left >= 2 * width ? 2 * width : width);
    const Lane* l = list + start;
    const bool still = AllSteady(l, lanes);
    bool plain = true;
    // The spare low-pass stays at 0 either way: zeros in, a state of zeros.
    for (int n = 0; n < lanes && plain; ++n) {
      if (l[n].filter == &m_spareLowPass) continue;
      plain = static_cast<const QhFilterPaulKellett*>(l[n].filter)->m_mode ==
                  QhFilterPaulKellett::kLowPass &&
              (l[n].noZeros || !HasZero(l[n].in, frames));
    }
#if !defined(_WIN32)
    if (wide)
      PaulKellettLoopAvx2(l, lanes, frames, still, plain);
    else
#endif
      PaulKellettLoop<V2>(l, lanes, frames, still, plain);
    start += lanes;
  }
}

void OscFilterLanes::RunButterworth(int frames) {
  int count = m_butterworthCount;
  if (count == 0) return;
  const bool wide = SimdLanes::UseAvx2();
  const int width = wide ? 4 : 2;
  while (count % width) m_butterworth[count++] = {&m_spareBiquad, false, m_zeros, m_zeros, true, false, 0.0, m_sink, false};
  auto steady = [](const Lane& lane, int n) {
    double lastCutoff, lastResonance;
    if (lane.highPass) {
      auto* h = static_cast<const BiquadTweakedButterworthHP<double>*>(lane.filter);
      lastCutoff = h->m_lastCutoff;
      lastResonance = h->m_lastResonance;
    } else {
      auto* l = static_cast<const BiquadTweakedButterworthLP<double>*>(lane.filter);
      lastCutoff = l->m_lastCutoff;
      lastResonance = l->m_lastResonance;
    }
    return lane.resonance == lastResonance && SameThrough(lane, n, lastCutoff);
  };
  // Steady lanes first, so that the moving ones share registers with each other.
  Lane* list = m_butterworth;
  SortBySteadiness(list, count, frames, steady);
  for (int start = 0; start < count;) {
    const int left = count - start;
    // Two registers per loop: three would not leave the biquads' states and gains in registers.
    const int lanes = left >= 2 * width ? 2 * width : width;
    const Lane* l = list + start;
    const bool still = AllSteady(l, lanes);
    bool polynomial = true;
    for (int n = 0; n < lanes && !still; ++n) polynomial &= InUnitRange(l[n].cutoff, frames);
    if (!still && !polynomial) {
      // A cutoff outside 0..1 takes the library's sine and cosine: sample by sample.
      for (int n = 0; n < lanes; ++n)
        for (int i = 0; i < frames; ++i)
          l[n].out[i] = l[n].filter->Process(l[n].in[i], l[n].cutoff[i], l[n].resonance);
    } else {
#if !defined(_WIN32)
      if (wide)
        ButterworthLoopAvx2(l, lanes, frames, still);
      else
#endif
        ButterworthLoop<V2>(l, lanes, frames, still);
    }
    start += lanes;
  }
}

void OscFilterLanes::Run(int frames) {
  if (frames > kMaxFrames) frames = kMaxFrames;
  RunPaulKellett(frames);
  RunButterworth(frames);
}

}  // namespace Quarnholt
