#!/usr/bin/env bash
# Installs what is missing, builds Korvelin, korvelin-batch and korvelin-make-cpt, and starts
# Korvelin (arguments are passed on).
source "$(dirname "$0")/setup.sh"
korvelin_install_missing
korvelin_build --target korvelin korvelin-batch korvelin-make-cpt
exec "$KORVELIN_BUILD/src/app/korvelin" "$@"
