#!/usr/bin/env bash
# The tool's main job: builds the Windows program and runs it under Wine on a sample
# exchange file, as the host would. With a display the real dialog opens; without
# one it runs in Xvfb, OK is pressed, and build/run-windows/tree.svg shows the result.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/deps.sh all
exec bash scripts/run-windows.sh "$@"
