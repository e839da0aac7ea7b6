/*
 * Defaulted construction, and a Reset that zeroes the four stage states while keeping cutoff,
 * resonance and mode.
 */
#include "voice/QhFilterPaulKellett.h"

namespace Quarnholt {

QhFilterPaulKellett::QhFilterPaulKellett() = default;

QhFilterPaulKellett::~QhFilterPaulKellett() = default;

void QhFilterPaulKellett::Reset() {
  m_b0 = 0.0;
  m_b1 = 0.0;
  m_b2 = 0.0;
  m_b3 = 0.0;
}

}  // namespace Quarnholt
