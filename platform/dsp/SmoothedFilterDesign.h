// A design with its filter state and smoothed parameter changes (rules in ParamGlide.h):
//   Dsp::SmoothedFilterDesign<Dsp::RBJ::Design::LowPass, 2, Dsp::DirectFormII> lowPass(512);
// The design type supplies its parameter table (kParams) and a static
// Design(const Params&, Cascade&); Channels is the number of channel pointers FilterInPlace
// takes; State is Dsp::DirectFormI or Dsp::DirectFormII.
//
// While a glide runs the filter is re-designed every kRedesignInterval samples of it, from the
// parameter values reached at the end of that stretch, and the coefficients move in a straight
// line from the previous design to that one, one step per sample. Stepped coefficients would
// pump energy into resonant sections (the steps recur in phase with an oscillation near
// Nyquist); the ramp costs five multiply-adds per section and sample, and stays stable because
// the stable region of a section's (a1, a2) is convex. Outside a glide the coefficients are
// fixed. Stretches follow the glide's own progress, so host block sizes change nothing.
// After each run (a whole block, or at most one stretch during a glide) the section states
// pass LimitStates.
#pragma once

#include <type_traits>

#include "platform/dsp/Biquad.h"
#include "platform/dsp/DirectForm.h"
#include "platform/dsp/Filter.h"
#include "platform/dsp/ParamGlide.h"

namespace Dsp {

// What every smoothed design shares, independent of design and state type.
class SmoothedFilterBase : public Filter {
 public:
  static constexpr int kRedesignInterval = 16;  // samples per design during a glide

  void SetTransitionLength(int samples) override;
  int GetTransitionLength() const override;
  double GetReachedParam(int index) const override;
  int GetRemainingTransition() const override;
  void FinishTransition() override;

  // The coefficients in use at the last processed sample.
  const Cascade& GetCascade() const { return m_cascade; }

  struct Run {
    int samples;   // length of the run
    bool ramping;  // coefficients ramp (RunCascadeRamp from m_rampFrom by m_rampStep)
    int position;  // ramp position before the run's first sample
  };

 protected:
  SmoothedFilterBase(const ParamInfo* table, int count, int transitionSamples);

  void OnParamsApplied() override;
  // Re-designs from the values reached now (no ramp).
  void RedesignReached();

  // The next run of at most wanted samples; starts a stretch (design and ramp) when a glide
  // needs one.
  Run BeginRun(int wanted);
  // The run has been processed: the ramp and the glide advance by it.
  void EndRun(const Run& run);

  virtual void Design(const Params& values, Cascade& out) const = 0;
  // Sections from..to-1 have just come into use: their old memory must not leak in.
  virtual void ResetStages(int from, int to) = 0;
  // No glide under way: the next run is the whole block at fixed coefficients.
  bool IsSteady() const { return !m_glide.IsGliding(); }

  Cascade m_cascade;
  Cascade m_rampFrom;
  Cascade m_rampStep;  // per-sample change of every coefficient

 private:
  void Redesign(const Params& values);

  ParamGlide m_glide;
  Cascade m_rampTo;
  bool m_ramping = false;
  int m_rampPosition = 0;  // samples of the stretch done
  int m_rampLength = 0;    // samples in the stretch
};

// The filter state of Channels channels and the block processing, for any design.
template <int Channels, class State>
class SmoothedFilterChannels : public SmoothedFilterBase {
  static_assert(Channels >= 1 && Channels <= 8, "one to eight channels");

 public:
  int ChannelCount() const override { return Channels; }

  void ClearHistory() override {
    for (auto& channel : m_state)
      for (State& stage : channel) stage.Reset();
  }

  void FilterInPlace(int frames, double* const* channels) override {
    if (channels == nullptr || frames <= 0) return;
    FilterRunsFrom(BeginRun(frames), 0, frames, channels);
  }

  // FilterInPlace's work from offset on, its first run (begun for frames - offset) given.
  void FilterRunsFrom(Run run, int offset, int frames, double* const* channels) {
    for (;;) {
      FilterRun(run, offset, channels);
      offset += run.samples;
      if (offset >= frames) return;
      run = BeginRun(frames - offset);
    }
  }

  // A glide's next run, for FilterTogether (BeginRun's).
  Run BeginGlideRun(int wanted)
    requires(Channels == 2)
  {
    return BeginRun(wanted);
  }
  // Adds the sections of a ramping run with their ramps; false when the chain is full.
  bool JoinRampChain(RampChain<State>& chain)
    requires(Channels == 2)
  {
    return chain.Add(m_rampFrom, m_rampStep, m_state[0], m_state[1]);
  }
  // The ramp chain has done the run: what FilterInPlace does after its run.
  void LeaveRampChain(const Run& run)
    requires(Channels == 2)
  {
    LimitStates(m_state[0], m_cascade.stageCount);
    LimitStates(m_state[1], m_cascade.stageCount);
    EndRun(run);
  }

  // Whether FilterTogether may run this design's block inside a chain: two distinct channels,
  // not both silent (those keep the rest-skipping path), and no glide under way.
  bool CanJoinChain(double* const* channels, int frames) const
    requires(Channels == 2)
  {
    return channels != nullptr && channels[0] != nullptr && channels[1] != nullptr &&
           channels[0] != channels[1] && IsSteady() &&
           (!IsSilentRun(channels[0], frames) || !IsSilentRun(channels[1], frames));
  }
  // Adds the sections; false when the chain is full.
  bool JoinChain(PairChain<State>& chain)
    requires(Channels == 2)
  {
    return chain.Add(m_cascade, m_state[0], m_state[1]);
  }
  // The chain has run over frames samples: what FilterInPlace does after its run.
  void LeaveChain(int frames)
    requires(Channels == 2)
  {
    LimitStates(m_state[0], m_cascade.stageCount);
    LimitStates(m_state[1], m_cascade.stageCount);
    EndRun(Run{frames, false, 0});
  }

 protected:
  using SmoothedFilterBase::SmoothedFilterBase;

  void ResetStages(int from, int to) override {
    for (auto& channel : m_state)
      for (int s = from; s < to; ++s) channel[s].Reset();
  }

 private:
  // One run from offset on: a ramp, or fixed coefficients; then the states' safety net.
  void FilterRun(const Run& run, int offset, double* const* channels) {
    if constexpr (Channels == 2) {
      double* left = channels[0];
      double* right = channels[1];
      if (left != nullptr && right != nullptr && left != right) {
        left += offset;
        right += offset;
        // Two silent channels take the single-channel path, which skips sections left at rest.
        // One silent channel beside a sounding one costs nothing extra in the other lane, and
        // gives the same numbers there: the skip only leaves out samples that change nothing.
        if (run.ramping) {
          RunCascadeRampPair(m_rampFrom, m_rampStep, run.position, m_state[0], m_state[1], left, right,
                             run.samples);
        } else if (!IsSilentRun(left, run.samples) || !IsSilentRun(right, run.samples)) {
          RunCascadePair(m_cascade, m_state[0], m_state[1], left, right, run.samples);
        } else {
          RunCascade(m_cascade, m_state[0], left, run.samples);
          RunCascade(m_cascade, m_state[1], right, run.samples);
        }
        LimitStates(m_state[0], m_cascade.stageCount);
        LimitStates(m_state[1], m_cascade.stageCount);
        EndRun(run);
        return;
      }
    }
    for (int c = 0; c < Channels; ++c) {
      if (channels[c] == nullptr) continue;
      double* samples = channels[c] + offset;
      if (run.ramping)
        RunCascadeRamp(m_rampFrom, m_rampStep, run.position, m_state[c], samples, run.samples);
      else
        RunCascade(m_cascade, m_state[c], samples, run.samples);
      LimitStates(m_state[c], m_cascade.stageCount);
    }
    EndRun(run);
  }

  State m_state[Channels][kMaxStages];
};

// What a design keeps between its calls: its Memo where it has one (work that depends on
// parameters a glide leaves alone), else nothing.
struct NoDesignMemo {};
template <class DesignT>
struct DesignMemoOf {
  using Type = NoDesignMemo;
};
template <class DesignT>
  requires requires { typename DesignT::Memo; }
struct DesignMemoOf<DesignT> {
  using Type = typename DesignT::Memo;
};

template <class DesignT, int Channels, class State = DirectFormII>
class SmoothedFilterDesign final : public SmoothedFilterChannels<Channels, State> {
  static_assert(DesignT::kParams.size() <= kMaxParams, "too many parameters");

 public:
  explicit SmoothedFilterDesign(int transitionSamples)
      : SmoothedFilterChannels<Channels, State>(DesignT::kParams.data(),
                                                static_cast<int>(DesignT::kParams.size()),
                                                transitionSamples) {
    this->RedesignReached();
  }

 protected:
  void Design(const Params& values, Cascade& out) const override {
    if constexpr (std::is_same_v<Memo, NoDesignMemo>)
      DesignT::Design(values, out);
    else
      DesignT::Design(values, out, m_memo);
  }

 private:
  using Memo = typename DesignMemoOf<DesignT>::Type;
  mutable Memo m_memo;
};

// A stereo design and the pair of channels it filters in place.
template <class State>
struct StereoJob {
  SmoothedFilterChannels<2, State>* design;
  double* const* channels;
};

// FilterTogether's way through a glide: run by run, while every job ramps over a run of the same
// length and position (designs set together glide together), all their sections run sample by
// sample in one loop; the first time the runs differ, each job finishes the block on its own, in
// turn, from its run on. The same numbers as FilterInPlace of each job in turn.
template <class State, std::size_t N>
void RampTogether(const StereoJob<State> (&jobs)[N], double* const* const (&pairs)[2], const int (&slots)[N],
                  int frames) {
  using Run = SmoothedFilterBase::Run;
  for (int offset = 0; offset < frames;) {
    Run runs[N];
    for (std::size_t k = 0; k < N; ++k) runs[k] = jobs[k].design->BeginGlideRun(frames - offset);
    bool same = true;
    for (std::size_t k = 0; k < N && same; ++k)
      same = runs[k].ramping && runs[k].samples == runs[0].samples && runs[k].position == runs[0].position;
    RampChain<State> chains[2];
    for (int c = 0; c < 2 && same; ++c) {
      if (pairs[c] == nullptr) continue;
      chains[c].left = pairs[c][0] + offset;
      chains[c].right = pairs[c][1] + offset;
    }
    for (std::size_t k = 0; k < N && same; ++k) same = jobs[k].design->JoinRampChain(chains[slots[k]]);
    if (same) same = RunRampChainsPair(chains[0], chains[1], runs[0].position, runs[0].samples);
    if (!same) {
      for (std::size_t k = 0; k < N; ++k) jobs[k].design->FilterRunsFrom(runs[k], offset, frames, jobs[k].channels);
      return;
    }
    for (std::size_t k = 0; k < N; ++k) jobs[k].design->LeaveRampChain(runs[k]);
    offset += runs[0].samples;
  }
}

// FilterInPlace of each job in turn (jobs on one pair of channels follow each other; jobs on
// another pair are independent of them). When every job can join a chain and the jobs use at
// most two pairs, all their sections run sample by sample in one loop instead: the same numbers,
// with the recursions of the sections overlapping.
template <class State, std::size_t N>
void FilterTogether(const StereoJob<State> (&jobs)[N], int frames) {
  const auto samePair = [](double* const* p, double* const* q) { return p[0] == q[0] && p[1] == q[1]; };
  const auto apart = [](double* const* p, double* const* q) {
    return p[0] != q[0] && p[0] != q[1] && p[1] != q[0] && p[1] != q[1];
  };
  bool together = frames > 0;
  bool laidOut = frames > 0;  // at most two pairs, as the chains need (whether or not steady)
  double* const* pairs[2] = {nullptr, nullptr};
  int slots[N];
  for (std::size_t k = 0; k < N && laidOut; ++k) {
    const StereoJob<State>& job = jobs[k];
    laidOut = job.design != nullptr && job.channels != nullptr && job.channels[0] != nullptr &&
              job.channels[1] != nullptr && job.channels[0] != job.channels[1];
    if (!laidOut) break;
    together = together && job.design->CanJoinChain(job.channels, frames);
    if (pairs[0] == nullptr || samePair(pairs[0], job.channels)) {
      slots[k] = 0;
    } else if (pairs[1] == nullptr ? apart(pairs[0], job.channels) : samePair(pairs[1], job.channels)) {
      slots[k] = 1;
    } else {
      laidOut = false;
      break;
    }
    pairs[slots[k]] = job.channels;
  }
  together = together && laidOut;
  if (!laidOut) pairs[0] = nullptr;
  if (together) {
    PairChain<State> chains[2];
    for (int c = 0; c < 2; ++c) {
      if (pairs[c] == nullptr) continue;
      chains[c].left = pairs[c][0];
      chains[c].right = pairs[c][1];
    }
    for (std::size_t k = 0; k < N && together; ++k) together = jobs[k].design->JoinChain(chains[slots[k]]);
    if (together) {
      RunChainsPair(chains[0], chains[1], frames);
      for (const StereoJob<State>& job : jobs) job.design->LeaveChain(frames);
      return;
    }
  }
  if (!together && pairs[0] != nullptr) {
    RampTogether(jobs, pairs, slots, frames);
    return;
  }
  for (const StereoJob<State>& job : jobs)
    if (job.design != nullptr) job.design->FilterInPlace(frames, job.channels);
}

}  // namespace Dsp
