// The interface the effect units hold their designs by: parameter descriptions, the stored
// parameter values, re-design, history and in-place filtering of a block.
//
// Parameters are addressed by index (0..ParamCount()-1, index 0 always the sample rate) and
// carry an id (ParamId) saying what they are; a unit that does not know a design's layout
// finds a parameter by id with FindParamIndex.
#pragma once

#include "platform/dsp/ParamInfo.h"

namespace Dsp {

class Filter {
 public:
  virtual ~Filter();
  Filter(const Filter&) = delete;
  Filter& operator=(const Filter&) = delete;

  int ParamCount() const { return m_paramCount; }
  // The description of parameter index; an index outside the design answers ParamInfo::None().
  const ParamInfo& DescribeParam(int index) const;
  // The highest index whose id is id, -1 if the design has none.
  int FindParamIndex(int id) const;
  // A set of values held apart from the design (applied later): every parameter's default, and
  // one of them by id (nothing when the design has no such parameter).
  void LoadDefaults(Params& values) const;
  void SetById(Params& values, int id, double native) const;

  // The stored (target) values: what was last applied, or the defaults before that.
  const Params& GetParams() const { return m_params; }
  // One stored value; 0.0 outside the array.
  double GetParam(int index) const;

  // Stores all values and re-designs the filter (a smoothed design glides towards them).
  void ApplyParamValues(const Params& values);
  // Sets the parameter with that id (highest index holding it) and applies; nothing when the
  // design has no such parameter.
  void AssignById(int id, double value);

  // Transition length in samples of later parameter changes. Without smoothing: nothing.
  virtual void SetTransitionLength(int samples);
  virtual int GetTransitionLength() const;
  // The value the filter works with now (mid-glide: between the old and the stored value).
  virtual double GetReachedParam(int index) const;
  // Samples the running transition still needs, 0 when none runs.
  virtual int GetRemainingTransition() const;
  // Lands a running transition at once: the stored values take effect. Without smoothing:
  // nothing.
  virtual void FinishTransition() {}

  virtual int ChannelCount() const = 0;
  // Zeroes the filter's memory; parameters and a running transition are kept.
  virtual void ClearHistory() = 0;
  // Filters frames samples of each of ChannelCount() channels in place (a null channel is
  // skipped). No allocation; cost per sample is the sections' arithmetic.
  virtual void FilterInPlace(int frames, double* const* channels) = 0;

 protected:
  // table: count descriptions (at most kMaxParams); the stored values start at their defaults.
  Filter(const ParamInfo* table, int count);

  const ParamInfo* ParamTable() const { return m_table; }
  // Called after the stored values changed.
  virtual void OnParamsApplied() = 0;

 private:
  const ParamInfo* m_table;
  int m_paramCount;
  Params m_params{};
};

}  // namespace Dsp
