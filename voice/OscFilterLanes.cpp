#include "voice/OscFilterLanes.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "platform/dsp/SimdLanes.h"

namespace Quarnholt {

namespace {

// The lanes' code is written once for either width (GCC vector types; comparisons give lanes of
// all ones or zeros, and a ? b : c selects lane by lane) and always inlined: into the plain loops,
// and into the AVX2 ones compiled for it (see platform/dsp/SimdLanes.h).
using namespace SimdLanes;

template <class W>
KV_LANES W Select(MaskOf<W> mask, W yes, W no) {
  return mask ? yes : no;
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

// Frames first .. end - 1 of V registers of lanes through step(v, i, x) for frame i: whole
// registers of L frames loaded and stored transposed, the last frames lane by lane.
template <class W, int V, class Step>
KV_LANES void RunFrames(const double* const* in, double* const* out, int first, int end,
                        const Step& step) {
  constexpr int L = kLanes<W>;
  int i = first;
  for (; i + L <= end; i += L) {
    W x[V][L], y[V][L];
#pragma GCC unroll 4
    for (int v = 0; v < V; ++v) LoadColumns<W>(in + L * v, i, x[v]);
#pragma GCC unroll 4
    for (int t = 0; t < L; ++t) {
#pragma GCC unroll 4
      for (int v = 0; v < V; ++v) y[v][t] = step(v, i + t, x[v][t]);
    }
#pragma GCC unroll 4
    for (int v = 0; v < V; ++v) StoreColumns<W>(out + L * v, i, y[v]);
  }
  for (; i < end; ++i) {
#pragma GCC unroll 4
    for (int v = 0; v < V; ++v) {
      const W x = OfLanes<W>([&](int j) { return in[L * v + j][i]; });
      const W o = step(v, i, x);
#pragma GCC unroll 4
      for (int j = 0; j < L; ++j) out[L * v + j][i] = o[j];
    }
  }
}

// each(i, c) for frames first .. end - 1 of the L buffers rows[0..L), c holding frame i of every
// lane.
template <class W, class Each>
KV_LANES void ForColumns(const double* const* rows, int first, int end, const Each& each) {
  constexpr int L = kLanes<W>;
  int i = first;
  for (; i + L <= end; i += L) {
    W m[L];
    LoadColumns<W>(rows, i, m);
#pragma GCC unroll 4
    for (int t = 0; t < L; ++t) each(i + t, m[t]);
  }
  for (; i < end; ++i) each(i, OfLanes<W>([&](int j) { return rows[j][i]; }));
}

// Moving cutoffs' coefficients are made this many frames ahead of the recursions (a multiple of
// every lane width): enough for their work to overlap, little for the stack to hold.
constexpr int kAheadFrames = 32;

// Every cutoff of the run lies in [0, 1] (no NaN): the Butterworth prewarp then stays on the
// polynomial's side of SineAndCosine.
bool InUnitRange(const double* x, int frames) {
  // Frames outside counted in doubles: selects of doubles stay in the vector registers.
  V2 outside = Splat<V2>(0.0);
  SimdLanes::ForFrames(frames, [&](int i, auto type) {
    using T = decltype(type);
    const T v = Load<T>(x + i);
    if constexpr (std::is_same_v<T, double>)
      outside[0] += v >= 0.0 && v <= 1.0 ? 0.0 : 1.0;
    else
      outside += (v >= Splat<T>(0.0)) & (v <= Splat<T>(1.0)) ? Splat<T>(0.0) : Splat<T>(1.0);
  });
  return outside[0] + outside[1] == 0.0;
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

void OscFilterLanes::AddLane(IQhFilter& filter, OscFilterBank::Member member, const Lane& lane) {
  const bool butterworth =
      member == OscFilterBank::kButterworthHighPass || member == OscFilterBank::kButterworthLowPass;
  Lane& added = butterworth ? m_butterworth[m_butterworthCount++] : m_paulKellett[m_paulKellettCount++];
  added = lane;
  added.filter = &filter;
  added.highPass = member == OscFilterBank::kButterworthHighPass;
}

bool OscFilterLanes::Add(OscFilterUnit& unit, const double* in, const double* cutoff,
                         bool cutoffConstant, double resonance, double* left, double* right,
                         bool noZeros) {
  if (m_paulKellettCount + m_butterworthCount >= kMaxLanes) return false;
  AddLane(unit.LeftFilter(), unit.LeftMember(),
          {nullptr, false, in, cutoff, cutoffConstant, noZeros, resonance, left, false});
  AddLane(unit.RightFilter(), unit.RightMember(),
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
  PaulKellettState<W> b[V];
  W f[V], fb[V], r[V], offset[V];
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
    b[v].b0 = OfLanes<W>([&](int j) { return p[j]->State().b0; });
    b[v].b1 = OfLanes<W>([&](int j) { return p[j]->State().b1; });
    b[v].b2 = OfLanes<W>([&](int j) { return p[j]->State().b2; });
    b[v].b3 = OfLanes<W>([&](int j) { return p[j]->State().b3; });
    f[v] = OfLanes<W>([&](int j) { return p[j]->LimitedCutoff(); });
    fb[v] = OfLanes<W>([&](int j) { return p[j]->Feedback(); });
    r[v] = OfLanes<W>([&](int j) { return lane[j].resonance; });
    offset[v] = OfLanes<W>([&](int j) { return p[j]->CutoffOffset(); });
    const W mode = OfLanes<W>([&](int j) { return static_cast<double>(p[j]->Mode()); });
    const W curve = OfLanes<W>([&](int j) { return static_cast<double>(p[j]->CutoffCurve()); });
    lowPass[v] = mode == Splat<W>(QhFilterPaulKellett::kLowPass);
    highPass[v] = mode == Splat<W>(QhFilterPaulKellett::kHighPass);
    bandPass[v] = mode == Splat<W>(QhFilterPaulKellett::kBandPass);
    square[v] = curve == Splat<W>(QhFilterPaulKellett::kCurveSquare);
    cube[v] = curve == Splat<W>(QhFilterPaulKellett::kCurveCube);
  }
  // Where the cutoffs move, each stretch's cutoffs and feedbacks first: they wait on no filter's
  // state, so their divisions overlap across frames instead of holding up the recursions.
  constexpr int kAhead = kMoving ? kAheadFrames : 1;
  W movingCurved[kAhead][V], movingCutoff[kAhead][V], movingFeedback[kAhead][V];
  int from = 0;  // the stretch's first frame
  // One sample of register v's lanes at frame i: input x.
  const auto step = [&](int v, int i, W x) __attribute__((always_inline)) {
    W fHere = f[v];
    W fbHere = fb[v];
    if constexpr (kMoving) {
      fHere = movingCutoff[i - from][v];
      fbHere = movingFeedback[i - from][v];
    }
    const PaulKellettState<W> n = PaulKellett::Step(b[v], x, fHere, fbHere);
    if constexpr (kPlain) {
      // Member by member: a copy of the whole struct goes through memory in halves.
      b[v].b0 = n.b0;
      b[v].b1 = n.b1;
      b[v].b2 = n.b2;
      b[v].b3 = n.b3;
      return n.b3;
    } else {
      // An input of exactly 0 leaves the state and gives 0.
      const M silent = x == Splat<W>(0.0);
      const W y = PaulKellett::Output(n, x, lowPass[v], highPass[v], bandPass[v]);
      b[v].b0 = Select<W>(silent, b[v].b0, n.b0);
      b[v].b1 = Select<W>(silent, b[v].b1, n.b1);
      b[v].b2 = Select<W>(silent, b[v].b2, n.b2);
      b[v].b3 = Select<W>(silent, b[v].b3, n.b3);
      return Select<W>(silent, Splat<W>(0.0), y);
    }
  };
  if constexpr (kMoving) {
    for (; from < frames; from += kAhead) {
      const int end = std::min(frames, from + kAhead);
#pragma GCC unroll 4
      for (int v = 0; v < V; ++v) {
        ForColumns<W>(cutoff + L * v, from, end, [&](int i, W c) __attribute__((always_inline)) {
          const W curvedHere = CurvedCutoff(c, square[v], cube[v]);
          const W limited = PaulKellett::Limited(curvedHere + offset[v]);
          movingCurved[i - from][v] = curvedHere;
          movingCutoff[i - from][v] = limited;
          movingFeedback[i - from][v] = PaulKellett::Feedback(r[v], limited);
        });
      }
      RunFrames<W, V>(in, out, from, end, step);
      if (end == frames) break;
    }
  } else {
    RunFrames<W, V>(in, out, 0, frames, step);
  }
  for (int n = 0; n < L * V; ++n) {
    QhFilterPaulKellett& p = *filter[n];
    const int v = n / L;
    const int lane = n % L;
    p.SetState({b[v].b0[lane], b[v].b1[lane], b[v].b2[lane], b[v].b3[lane]});
    if (kMoving && frames > 0)
      p.KeepProcessed(cutoff[n][frames - 1], lanes[n].resonance,
                      movingCurved[frames - 1 - from][v][lane],
                      movingFeedback[frames - 1 - from][v][lane]);
  }
}

// The Butterworth biquads, high- and low-pass lanes in one loop: their gains differ only by the
// lanes' masks.
template <class W, int V, bool kMoving>
KV_LANES void OscFilterLanes::ButterworthLanes(const Lane* lanes, int frames) {
  using HighPass = BiquadTweakedButterworthHP<double>;
  using LowPass = BiquadTweakedButterworthLP<double>;
  using M = MaskOf<W>;
  constexpr int L = kLanes<W>;
  const double* in[L * V];
  const double* cutoff[L * V];
  double* out[L * V];
  BiquadHistory<double> history[L * V];
  BiquadGains<double> gains[L * V];
  double curve[L * V];
  double isLow[L * V];
  for (int n = 0; n < L * V; ++n) {
    in[n] = lanes[n].in;
    cutoff[n] = lanes[n].cutoff;
    out[n] = lanes[n].out;
    const auto take = [&](const auto& filter) {
      history[n] = filter.History();
      gains[n] = filter.Gains();
      curve[n] = static_cast<double>(filter.CutoffCurve());
    };
    if (lanes[n].highPass)
      take(*static_cast<const HighPass*>(lanes[n].filter));
    else
      take(*static_cast<const LowPass*>(lanes[n].filter));
    isLow[n] = lanes[n].highPass ? 0.0 : 1.0;
  }
  BiquadHistory<W> h[V];
  BiquadGains<W> g[V];
  W r[V];
  M lowPass[V], square[V], cube[V];
  for (int v = 0; v < V; ++v) {
    const int p = L * v;
    h[v].x1 = OfLanes<W>([&](int j) { return history[p + j].x1; });
    h[v].x2 = OfLanes<W>([&](int j) { return history[p + j].x2; });
    h[v].y1 = OfLanes<W>([&](int j) { return history[p + j].y1; });
    h[v].y2 = OfLanes<W>([&](int j) { return history[p + j].y2; });
    g[v].b0 = OfLanes<W>([&](int j) { return gains[p + j].b0; });
    g[v].b1 = OfLanes<W>([&](int j) { return gains[p + j].b1; });
    g[v].a1 = OfLanes<W>([&](int j) { return gains[p + j].a1; });
    g[v].a2 = OfLanes<W>([&](int j) { return gains[p + j].a2; });
    g[v].k = Splat<W>(0.0);
    r[v] = OfLanes<W>([&](int j) { return lanes[p + j].resonance; });
    lowPass[v] = OfLanes<W>([&](int j) { return isLow[p + j]; }) == Splat<W>(1.0);
    const W c = OfLanes<W>([&](int j) { return curve[p + j]; });
    square[v] = c == Splat<W>(IQhFilter::kCurveSquare);
    cube[v] = c == Splat<W>(IQhFilter::kCurveCube);
  }
  // Where the cutoffs move, each stretch's gains first: they wait on no filter's state, so their
  // polynomials and divisions overlap across frames instead of holding up the recursions.
  // (Member by member: a copy of the whole struct goes through memory in halves.)
  constexpr int kAhead = kMoving ? kAheadFrames : 1;
  BiquadGains<W> moving[kAhead][V];
  int from = 0;  // the stretch's first frame
  // One sample of register v's lanes at frame i: input x.
  const auto step = [&](int v, int i, W x) __attribute__((always_inline)) {
    if constexpr (kMoving)
      return TweakedButterworth::Step(moving[i - from][v], h[v], x);
    else
      return TweakedButterworth::Step(g[v], h[v], x);
  };
  if constexpr (kMoving) {
    for (; from < frames; from += kAhead) {
      const int end = std::min(frames, from + kAhead);
#pragma GCC unroll 4
      for (int v = 0; v < V; ++v) {
        ForColumns<W>(cutoff + L * v, from, end, [&](int i, W c) __attribute__((always_inline)) {
          const W w = TweakedButterworth::Warp(CurvedCutoff(c, square[v], cube[v]));
          W sine, cosine;
          SineAndCosinePolynomial<W>(std::numbers::pi * w, sine, cosine);
          const BiquadGains<W> made = TweakedButterworth::Gains(sine, cosine, r[v], lowPass[v]);
          BiquadGains<W>& kept = moving[i - from][v];
          kept.b0 = made.b0;
          kept.b1 = made.b1;
          kept.a1 = made.a1;
          kept.a2 = made.a2;
          kept.k = made.k;
        });
      }
      RunFrames<W, V>(in, out, from, end, step);
      if (end == frames) break;
    }
    if (frames > 0) {
      for (int v = 0; v < V; ++v) {
        const BiquadGains<W>& last = moving[frames - 1 - from][v];
        g[v].b0 = last.b0;
        g[v].b1 = last.b1;
        g[v].a1 = last.a1;
        g[v].a2 = last.a2;
        g[v].k = last.k;
      }
    }
  } else {
    RunFrames<W, V>(in, out, 0, frames, step);
  }
  for (int n = 0; n < L * V; ++n) {
    const int v = n / L;
    const int l = n % L;
    auto store = [&](auto& filter) {
      filter.SetHistory({h[v].x1[l], h[v].x2[l], h[v].y1[l], h[v].y2[l]});
      if (kMoving && frames > 0)
        filter.KeepGains({g[v].b0[l], g[v].b1[l], g[v].a1[l], g[v].a2[l], g[v].k[l]},
                         cutoff[n][frames - 1], lanes[n].resonance);
    };
    if (lanes[n].highPass)
      store(*static_cast<HighPass*>(lanes[n].filter));
    else
      store(*static_cast<LowPass*>(lanes[n].filter));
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
  if (lanes / L == 3)
    ButterworthLanes<W, 3, false>(l, frames);
  else if (lanes / L == 2)
    still ? ButterworthLanes<W, 2, false>(l, frames) : ButterworthLanes<W, 2, true>(l, frames);
  else
    still ? ButterworthLanes<W, 1, false>(l, frames) : ButterworthLanes<W, 1, true>(l, frames);
}

#if KV_HAS_AVX2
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
  MaskOf<V2> zero = MaskOf<V2>{0, 0};
  SimdLanes::ForFrames(frames, [&](int i, auto type) {
    using T = decltype(type);
    if constexpr (std::is_same_v<T, double>)
      zero[0] |= x[i] == 0.0 ? -1 : 0;
    else
      zero |= SimdLanes::Load<T>(x + i) == SimdLanes::Splat<T>(0.0);
  });
  return (zero[0] | zero[1]) != 0;
}

// Every cutoff of the run is `value`.
bool SameThrough(const OscFilterLanes::Lane& lane, int frames, double value) {
  if (lane.cutoffConstant) return lane.cutoff[0] == value;
  const double* x = lane.cutoff;
  // A moving cutoff seldom meets the value at both ends.
  if (frames > 0 && !(x[0] == value && x[frames - 1] == value)) return false;
  V2 other = Splat<V2>(0.0);  // as in InUnitRange
  SimdLanes::ForFrames(frames, [&](int i, auto type) {
    using T = decltype(type);
    const T v = Load<T>(x + i);
    if constexpr (std::is_same_v<T, double>)
      other[0] += v == value ? 0.0 : 1.0;
    else
      other += v == Splat<T>(value) ? Splat<T>(0.0) : Splat<T>(1.0);
  });
  return other[0] + other[1] == 0.0;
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
  const int width = KV_SIMD_LANES(2, 4);
  while (count % width) m_paulKellett[count++] = {&m_spareLowPass, false, m_zeros, m_zeros, true, false, 0.0, m_sink, false};
  auto steady = [](const Lane& lane, int n) {
    const auto& p = *static_cast<const QhFilterPaulKellett*>(lane.filter);
    return lane.resonance == p.ProcessedResonance() && SameThrough(lane, n, p.ProcessedCutoff());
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
      plain = static_cast<const QhFilterPaulKellett*>(l[n].filter)->Mode() ==
                  QhFilterPaulKellett::kLowPass &&
              (l[n].noZeros || !HasZero(l[n].in, frames));
    }
    KV_SIMD_LANES(PaulKellettLoop<V2>, PaulKellettLoopAvx2)(l, lanes, frames, still, plain);
    start += lanes;
  }
}

void OscFilterLanes::RunButterworth(int frames) {
  int count = m_butterworthCount;
  if (count == 0) return;
  const int width = KV_SIMD_LANES(2, 4);
  while (count % width) m_butterworth[count++] = {&m_spareBiquad, false, m_zeros, m_zeros, true, false, 0.0, m_sink, false};
  auto steady = [](const Lane& lane, int n) {
    const auto madeFor = [&](const auto& filter) {
      return lane.resonance == filter.GainsResonance() && SameThrough(lane, n, filter.GainsCutoff());
    };
    if (lane.highPass) return madeFor(*static_cast<const BiquadTweakedButterworthHP<double>*>(lane.filter));
    return madeFor(*static_cast<const BiquadTweakedButterworthLP<double>*>(lane.filter));
  };
  // Steady lanes first, so that the moving ones share registers with each other.
  Lane* list = m_butterworth;
  SortBySteadiness(list, count, frames, steady);
  for (int start = 0; start < count;) {
    const int left = count - start;
    // Steady lanes three registers per loop where they fill (four voices of three oscillators),
    // else two: a last loop of one register would wait on its recursion as long as a loop of
    // two. Moving lanes two: three would not leave their gains' making in registers.
    const bool three = left >= 3 * width && left != 4 * width && AllSteady(list + start, 3 * width);
    const int lanes = three ? 3 * width : (left >= 2 * width ? 2 * width : width);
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
      KV_SIMD_LANES(ButterworthLoop<V2>, ButterworthLoopAvx2)(l, lanes, frames, still);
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
