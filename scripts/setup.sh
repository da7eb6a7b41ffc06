#!/usr/bin/env bash
# Installs the Debian packages that building and testing Korvelin need, when any is missing,
# and configures the build directory. Sourced by run.sh and test.sh.
set -euo pipefail

KORVELIN_ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
KORVELIN_BUILD=${KORVELIN_BUILD:-$KORVELIN_ROOT/build}

korvelin_packages=(cmake ninja-build g++ qt6-base-dev qt6-svg-dev libgtest-dev libgmock-dev
                   libbenchmark-dev fonts-dejavu-core poppler-utils librsvg2-bin
                   desktop-file-utils appstream shared-mime-info
                   libglib2.0-bin libeigen3-dev help2man nlohmann-json3-dev python3-neo libssl-dev
                   pybind11-dev python3-dev python3-numpy python3-pandas python3-pytest
                   jupyter-nbconvert python3-ipykernel # the example notebook, run as a test
                   clang-format slurm-wlm munge snakemake # these three: the cluster tests
                   libhdf5-dev pkg-config)
# What the reference NWB libraries beside the project (../shared/oracles/nwb), which the NWB
# tests use, need from Debian; a clone without them skips those tests.
korvelin_nwb_oracle_list="$KORVELIN_ROOT/../shared/oracles/nwb/debian-packages.txt"
if [ -r "$korvelin_nwb_oracle_list" ]; then
    # Words separated by spaces or lines; read ends at the end of the file with status 1.
    read -r -d '' -a korvelin_nwb_oracle_packages < "$korvelin_nwb_oracle_list" || true
    korvelin_packages+=("${korvelin_nwb_oracle_packages[@]}")
fi
# The sanitizer run and the fuzz targets (scripts/sanitize.sh): clang with its sanitizer and
# libFuzzer runtimes, and llvm-symbolizer for readable reports.
korvelin_sanitize_packages=(clang libclang-rt-14-dev llvm)

# Installs those of the given packages (korvelin_packages when none are given) that are missing.
korvelin_install_missing() {
    local wanted=("$@")
    [ ${#wanted[@]} -eq 0 ] && wanted=("${korvelin_packages[@]}")
    local missing=()
    for package in "${wanted[@]}"; do
        if ! dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed"; then
            missing+=("$package")
        fi
    done
    [ ${#missing[@]} -eq 0 ] && return 0
    echo "Installing: ${missing[*]}"
    local sudo=()
    [ "$(id -u)" -ne 0 ] && sudo=(sudo)
    "${sudo[@]}" apt-get update -qq
    DEBIAN_FRONTEND=noninteractive "${sudo[@]}" apt-get install -y -qq --no-install-recommends \
        "${missing[@]}"
}

korvelin_build() {
    local werror=OFF
    [ "${CI:-}" = "true" ] && werror=ON
    cmake -S "$KORVELIN_ROOT" -B "$KORVELIN_BUILD" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
        -DKORVELIN_WERROR=$werror >/dev/null
    cmake --build "$KORVELIN_BUILD" "$@"
}
