/*
 * Defines the filter interface's virtual destructor out of line.
 */
#include "voice/IQhFilter.h"

namespace Quarnholt {

IQhFilter::~IQhFilter() = default;

}  // namespace Quarnholt
