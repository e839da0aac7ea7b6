#!/bin/sh
# Runs a command on a private Xvfb display: the server picks a free display number itself
# (-displayfd) and writes it into a FIFO once it takes clients, the command runs with DISPLAY set
# to it, and the server is stopped afterwards.
set -u
folder=$(mktemp -d)
mkfifo "$folder/number"
# -noreset: the server would otherwise reset whenever its last client leaves, and a test that
# connects during the reset finds no display.
Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp -noreset 3>"$folder/number" 2>/dev/null &
server=$!
# Returns with the number, or with nothing when the server ended without writing one.
read -r number <"$folder/number" || number=
rm -rf "$folder"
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
