#!/usr/bin/env bash
# Cross-builds the static MinGW libraries into .deps/mingw (filled in by the dependency work).
set -euo pipefail
exit 0
