#!/bin/sh
# Runs a command on a private Xvfb display: the server picks a free display number itself
# (-displayfd), the command runs with DISPLAY set to it, and the server is stopped afterwards.
set -u
number_file=$(mktemp)
# -noreset: the server would otherwise reset whenever its last client leaves, and a test that
# connects during the reset finds no display.
Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp -noreset 3>"$number_file" 2>/dev/null &
server=$!
tries=0
while [ ! -s "$number_file" ] && [ $tries -lt 100 ]; do
  kill -0 "$server" 2>/dev/null || break
  sleep 0.1
  tries=$((tries + 1))
done
number=$(cat "$number_file")
rm -f "$number_file"
if [ -z "$number" ]; then
  echo "with-xvfb: Xvfb did not start" >&2
  kill "$server" 2>/dev/null
  exit 1
fi
DISPLAY=":$number" "$@"
status=$?
kill "$server" 2>/dev/null
wait "$server" 2>/dev/null
exit $status
