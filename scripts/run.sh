#!/usr/bin/env bash
# Installs what is missing, builds the self-contained demo installer and starts it in a window.
# Extra arguments go to the installer (for example -h).
set -euo pipefail
cd "$(dirname "$0")/.."
./scripts/deps.sh
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build -j "$(nproc)" --target demo
installer=./build/demo/velk-demo-installer

if [ $# -eq 0 ] && [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
  cat >&2 <<MESSAGE
No display is available, so the demo installer cannot open its window.
It was built as $installer. Run this script (or the installer itself) from a graphical
session, or forward a display, for example: ssh -X <host> $PWD/scripts/run.sh
MESSAGE
  exit 1
fi
exec "$installer" "$@"
