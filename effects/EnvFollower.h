// The level follower behind the about page's two level eyes: a peak follower per side with a
// fast attack and a slow release. Block processing feeds it the output frames while the about
// page is shown; the eyes read the two levels without the lock.
#pragma once

#include "base/SharedValue.h"
#include "effects/AudioProcessingUnit.h"

namespace Quarnholt {

class EnvFollower : public AudioProcessingUnit {
 public:
  static constexpr double kInitialSeconds = 0.3;

  EnvFollower();
  ~EnvFollower() override;

  // Stores the rate and recomputes both coefficients for it. A rate that is not positive is
  // ignored (it would make the follower grow without bound).
  void SetSampleRate(double hz) override;

  // Attack and release times in seconds; the coefficients follow at the current rate.
  void SetTimes(double attackSeconds, double releaseSeconds);

  // One frame: per side, x = min(1, |sample|) moves the level with the attack coefficient when
  // it is above the level, else with the release coefficient.
  void FollowFrame(double left, double right) {
    StoreShared(m_leftLevel, Follow(left, m_leftLevel));
    StoreShared(m_rightLevel, Follow(right, m_rightLevel));
  }
  void FollowBlock(const double* left, const double* right, int frames) {
    for (int i = 0; i < frames; ++i) FollowFrame(left[i], right[i]);
  }

  double AttackSeconds() const { return m_attackSeconds; }
  double ReleaseSeconds() const { return m_releaseSeconds; }
  double AttackCoefficient() const { return m_attackCoefficient; }
  double ReleaseCoefficient() const { return m_releaseCoefficient; }
  // 0..1 per side; the eyes read them while blocks follow.
  double LeftLevel() const { return LoadShared(m_leftLevel); }
  double RightLevel() const { return LoadShared(m_rightLevel); }
  double Level(bool leftSide) const { return leftSide ? LeftLevel() : RightLevel(); }

 private:
  double Follow(double sample, double level) const {
    const double m = sample < 0.0 ? -sample : sample;
    const double x = m < 1.0 ? m : 1.0;
    const double c = x > level ? m_attackCoefficient : m_releaseCoefficient;
    return (1.0 - c) * x + c * level;
  }
  void Recompute();

  double m_attackSeconds = kInitialSeconds;
  double m_releaseSeconds = kInitialSeconds;
  double m_attackCoefficient = 0.0;  // per sample
  double m_releaseCoefficient = 0.0;
  double m_leftLevel = 0.0;  // 0..1
  double m_rightLevel = 0.0;
};

}  // namespace Quarnholt
