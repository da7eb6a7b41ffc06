#!/bin/sh
# Makes relaxation.cpt: 30 s of a membrane potential sampled every 10 ms. A constant current
# step at 2 s charges the membrane from -70 mV towards -25 mV (time constant 4 s); at 18 s the
# membrane conductance rises and the potential relaxes towards -45 mV (time constant 3 s).
# A little noise (about 0.3 mV) rides on it. The noise comes from a fixed-seed generator of
# our own, so every awk makes the same columns.
#
# Usage: sh examples/make_relaxation.sh [path of korvelin-make-cpt]
set -eu

here=$(cd "$(dirname "$0")" && pwd)
tool=${1:-"$here/../build/tools/korvelin-make-cpt"}

awk 'BEGIN {
    seed = 20250314
    for (k = 0; k < 3000; k++) {
        t = k * 0.01
        e = -0.070
        if (t >= 2) {
            e += 0.045 * (1 - exp(-(t - 2) / 4))
        }
        if (t >= 18) {
            e18 = -0.070 + 0.045 * (1 - exp(-16 / 4))
            e = e18 + (-0.045 - e18) * (1 - exp(-(t - 18) / 3))
        }
        # Sum of four uniform numbers (Park and Miller): close to normal, sigma 0.3 mV.
        u = 0
        for (i = 0; i < 4; i++) {
            seed = (seed * 16807) % 2147483647
            u += seed / 2147483647
        }
        e += (u - 2) * 0.3e-3 * 1.732
        printf "%.2f %.6f\n", t, e
    }
}' | "$tool" \
    --time-range 0 "30 s" \
    --potential-range -80 "0 mV" \
    --current "2 nA" \
    --period 0.01 \
    --date "14.03.1995" \
    --time-of-day "10:42" \
    --name "Oocyte 12, stage V" \
    --operator "A. Example" \
    --line 4 "Ringer solution, 20 °C" \
    --line 5 "current step +2 nA at 2 s" \
    --line 6 "conductance rises at 18 s" \
    --line 9 "example recording made by korvelin-make-cpt" \
    -o "$here/relaxation.cpt"
