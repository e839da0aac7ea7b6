#!/bin/sh
# Installs what the Linux library and the render tool need, builds those two, and renders a demo
# through the plug-in with the host harness.
set -e
cd "$(dirname "$0")/.."
scripts/install-deps.sh library
scripts/build.sh library
mkdir -p out
build/tools/kv_render --program 0 --notes "0:36:100:0.5,0.5:36:100:0.5,1.0:43:110:0.5,1.5:36:100:0.5" \
  --length 2.5 --bits 16 --out out/demo.wav
