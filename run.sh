#!/usr/bin/env bash
# Installs what is missing, builds in Release and starts the application.
set -euo pipefail
cd "$(dirname "$0")"
./scripts/deps.sh
cmake --preset release >/dev/null
cmake --build build/release -j "$(nproc)" --target velisto
exec build/release/ostrel-gui/velisto "$@"
