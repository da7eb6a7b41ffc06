#!/usr/bin/env bash
# Installs what is missing, builds everything with warnings as errors under CI, and runs
# every test headless.
source "$(dirname "$0")/setup.sh"
korvelin_install_missing
korvelin_build
export QT_QPA_PLATFORM=offscreen
ctest --test-dir "$KORVELIN_BUILD" --output-on-failure -j "$(nproc)" --timeout 300
