// A bottom-layer helper that reaches the plug-in object.
#pragma once

#include "base/SharedValue.h"
#include "core/KromVelto.h"
