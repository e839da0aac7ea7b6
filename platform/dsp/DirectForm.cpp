#include "platform/dsp/DirectForm.h"

namespace Dsp {

void DirectFormI::Reset() { *this = DirectFormI(); }

void DirectFormII::Reset() { *this = DirectFormII(); }

}  // namespace Dsp
