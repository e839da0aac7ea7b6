// The 160 host parameters as data: name, unit label, group, step and range of every index. The
// section builders declare their parameters from this one table, so no text is written twice.
#pragma once

#include "base/ParameterIds.h"
#include "base/ProgramValues.h"
#include "platform/iplug/PluginParameter.h"

// Declares `index` on `parameter` (min 0, shape 1, step and max from the table), with the value in
// the index's record slot of `current` as default and value; the reserved indices get 0.0.
// Does nothing for ParameterIndex::kNeverDeclared or an index outside 0-159.
void DeclareParameter(PluginParameter& parameter, int index, const ProgramValues& current);

// Declares parameters[first] to parameters[last], each at its own index; `parameters` is the
// framework's list of 160. Indices outside 0-159 are skipped.
void DeclareParameterRange(PluginParameter* parameters, int first, int last,
                           const ProgramValues& current);

// The declared texts, for captions and tool-tips; "" for kNeverDeclared and out-of-range indices.
const char* ParameterName(int index);
const char* ParameterLabel(int index);

// False for kNeverDeclared and out-of-range indices.
bool IsDeclaredParameter(int index);
