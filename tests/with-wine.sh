#!/bin/sh
# Runs a Windows program under wine in a private prefix: with-wine.sh PREFIX PROGRAM ARGS...
# The prefix is made on first use (once, whoever comes first), without the .NET and browser
# add-ons that would ask to be downloaded. wine's exit code is the program's.
set -u
case $1 in
  /*) prefix=$1 ;;
  *) prefix="$(pwd)/$1" ;;  # wine takes only an absolute prefix
esac
shift
WINE=$(command -v wine64 || command -v wine || true)
if [ -z "$WINE" ]; then
  echo "with-wine: wine is not installed (scripts/install-deps.sh)" >&2
  exit 1
fi
export WINEPREFIX="$prefix" WINEARCH=win64 WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
mkdir -p "$(dirname "$prefix")"
flock "$prefix.lock" sh -c '[ -f "$WINEPREFIX/system.reg" ] || wineboot --init >/dev/null 2>&1' || {
  echo "with-wine: could not make the prefix $prefix" >&2
  exit 1
}
exec "$WINE" "$@"
