#!/usr/bin/env bash
# Builds Korvelin as a machine without Qt's development packages does (the core,
# korvelin-batch without pictures, korvelin-make-cpt and the Python module) into
# build-without-qt, and runs their tests.
source "$(dirname "$0")/setup.sh"
KORVELIN_WITHOUT_QT_BUILD=${KORVELIN_WITHOUT_QT_BUILD:-$KORVELIN_ROOT/build-without-qt}
korvelin_install_missing

werror=OFF
[ "${CI:-}" = "true" ] && werror=ON
cmake -S "$KORVELIN_ROOT" -B "$KORVELIN_WITHOUT_QT_BUILD" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DKORVELIN_WERROR=$werror -DKORVELIN_BENCH=OFF -DCMAKE_DISABLE_FIND_PACKAGE_Qt6=ON >/dev/null
cmake --build "$KORVELIN_WITHOUT_QT_BUILD"
# The layer and format checks read the sources, which the plain suite checks already.
ctest --test-dir "$KORVELIN_WITHOUT_QT_BUILD" --output-on-failure -j "$(nproc)" --timeout 300 \
    -E '^(layer_check|format_check)$'
