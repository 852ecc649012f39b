#!/usr/bin/env bash
# Installs what is needed, builds, and starts the program with the given
# arguments: none opens the window; a session file runs that load headless.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh >&2
bash scripts/build.sh >&2
if [ $# -eq 1 ] && [ -f "$1" ]; then
  exec ./build/larkspan "session=$1"
fi
exec ./build/larkspan "$@"
