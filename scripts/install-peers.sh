#!/bin/sh
# Installs the two instruments `kv_bench --figures-only` measures beside ours, Debian's amsynth and
# ZynAddSubFX as VST plug-ins (/usr/lib/vst/amsynth_vst.so, /usr/lib/vst/ZynAddSubFX.so). On
# demand only: neither the demo nor the test command needs them.
set -e
PACKAGES="amsynth zynaddsubfx-vst"
missing=""
for p in $PACKAGES; do
  # Installed, not merely known: a removed package keeps its configuration and a status.
  [ "$(dpkg-query -W -f='${db:Status-Status}' "$p" 2>/dev/null)" = installed ] || missing="$missing $p"
done
[ -z "$missing" ] && exit 0
SUDO=""
[ "$(id -u)" -ne 0 ] && SUDO="sudo"
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -q
$SUDO apt-get install -y -q --no-install-recommends $missing
