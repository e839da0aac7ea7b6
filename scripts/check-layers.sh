#!/bin/sh
# Fails when a file includes a header of a layer it may not reach (the table in ARCHITECTURE.md):
# check-layers.sh [ROOT]
set -u
cd "${1:-.}" || exit 1
grep -rnE '^[[:space:]]*#[[:space:]]*include[[:space:]]*"[^"]+"' --include='*.h' --include='*.cpp' \
  base voice effects core presets editor platform tests/unit 2>/dev/null |
awk '
BEGIN {
  # Path prefix and its layer: the longest prefix that starts a path names the path'"'"'s layer.
  # Paths that none starts (a header beside its includer, a generated one) are not checked.
  split("platform/iplug/MidiMessage platform " \
        "platform/vst/VstAbi.h platform " \
        "platform/vst/ instrument " \
        "platform/dsp/ platform " \
        "platform/iplug/ framework " \
        "platform/draw/ framework " \
        "platform/x11/ framework " \
        "platform/win32/ framework " \
        "platform/ platform " \
        "base/ base " \
        "voice/ engine " \
        "effects/ engine " \
        "core/ instrument " \
        "presets/ instrument " \
        "editor/ instrument " \
        "tests/unit/iplug/MidiMessageQueueTest.cpp dsp-tests " \
        "tests/unit/base/ dsp-tests " \
        "tests/unit/dsp/ dsp-tests " \
        "tests/unit/voice/ dsp-tests " \
        "tests/unit/effects/ dsp-tests " \
        "tests/support/ test-support " \
        "tests/ tests", table, " ")
  for (i = 1; i in table; i += 2) layer_of[table[i]] = table[i + 1]
  # Each layer and the layers it may include.
  may["platform"] = " platform "
  may["base"] = " platform base "
  may["engine"] = " platform base engine "
  may["framework"] = " platform framework "
  may["instrument"] = " platform base engine framework instrument "
  may["dsp-tests"] = " platform base engine dsp-tests test-support "
  may["tests"] = " platform base engine framework instrument dsp-tests test-support tests "
  may["test-support"] = " test-support "
  status = 0
  lines = 0
}
function layer(path,    best, prefix) {
  best = ""
  for (prefix in layer_of)
    if (index(path, prefix) == 1 && length(prefix) > length(best)) best = prefix
  return best == "" ? "" : layer_of[best]
}
{
  ++lines
  file = $0; sub(/:.*/, "", file)
  number = substr($0, length(file) + 2); sub(/:.*/, "", number)
  included = $0; sub(/^[^"]*"/, "", included); sub(/".*/, "", included)
  from = layer(file)
  to = layer(included)
  if (from == "" || to == "") next
  if (index(may[from], " " to " ") == 0) {
    printf "check-layers: %s:%s (%s) includes %s (%s)\n", file, number, from, included, to
    status = 1
  }
}
END {
  if (lines == 0) { print "check-layers: no includes read" > "/dev/stderr"; exit 1 }
  exit status
}'
