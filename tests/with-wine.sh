#!/bin/sh
# Runs a Windows program under wine in a private prefix: with-wine.sh PREFIX PROGRAM ARGS...
# The prefix is made on first use (once, whoever comes first), without the .NET and browser
# add-ons that would ask to be downloaded. wine's exit code is the program's.
#
# The first wine process of a session hands its output streams to the wine server and the
# service processes it starts, which outlive it; a test runner that reads those streams would
# wait for the whole session to end. So the session is started here, under the prefix's lock,
# with its streams on /dev/null: a server that stays (until wineserver -k) and one throwaway
# process that starts the services (and, with a DISPLAY, the desktop on that display). The lock
# itself is not handed to them (flock -o), or the first test would hold it for the session.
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
export WINEPREFIX="$prefix" WINEARCH=win64 WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml=" WINE
mkdir -p "$(dirname "$prefix")"
flock -o "$prefix.lock" sh -c '
  exec </dev/null >/dev/null 2>&1
  # 0: a new server; 2: one runs already, and with it the session.
  wineserver -p
  started=$?
  [ -f "$WINEPREFIX/system.reg" ] || wineboot --init || exit 1
  [ "$started" -ne 0 ] || "$WINE" cmd /c exit
  exit 0' || {
  echo "with-wine: could not make the prefix $prefix" >&2
  exit 1
}
exec "$WINE" "$@"
