#!/bin/sh
# Runs a command with its standard output a pipe whose reader has already gone, as `vrh`
# in `vrh | true` once `true` has ended, but every time:
#
#   sh closed_pipe.sh <pipe to make> <command> [<argument>...]
set -eu
pipe=$1
shift
rm -f "$pipe"
mkfifo "$pipe"
(exec <"$pipe") & # the pipe's only reader: it opens the pipe and ends
exec >"$pipe"     # opens once the reader has
wait              # the reader has ended, and no one can read the pipe now
rm -f "$pipe"
exec "$@"
