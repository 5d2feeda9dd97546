#!/usr/bin/env bash
# Starts the demo from the repository root.
set -euo pipefail
cd "$(dirname "$0")/.."
echo "The demo scene is not built yet: 'make run' only builds the framework and its tools for now." >&2
