#!/usr/bin/env bash
# Installs what is missing, builds, and starts Korvelin (arguments are passed on).
source "$(dirname "$0")/setup.sh"
korvelin_install_missing
korvelin_build --target korvelin
exec "$KORVELIN_BUILD/src/app/korvelin" "$@"
