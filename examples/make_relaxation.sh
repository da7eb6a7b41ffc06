#!/bin/sh
# Makes relaxation.cpt: 3 s of a membrane potential sampled every millisecond. A constant
# current of -1 nA charges the membrane from -20 mV towards -50 mV (20 nS, time constant 0.4 s);
# at 1.2 s the membrane conductance doubles and the potential relaxes towards -25 mV (time
# constant 0.2 s). A little noise (about 0.05 mV) rides on it. The noise comes from a fixed-seed generator of
# our own, so every awk makes the same columns.
#
# Usage: sh examples/make_relaxation.sh [path of korvelin-make-cpt]
set -eu

here=$(cd "$(dirname "$0")" && pwd)
tool=${1:-"$here/../build/tools/korvelin-make-cpt"}

awk 'BEGIN {
    seed = 20250314
    for (k = 0; k < 3000; k++) {
        t = k * 0.001
        # Charging towards I / G1 = -50 mV (G1 = 20 nS, time constant 0.4 s) ...
        e = -0.050 + 0.030 * exp(-t / 0.4)
        if (t >= 1.2) {
            # ... then the conductance doubles: towards I / G2 = -25 mV, time constant 0.2 s.
            e12 = -0.050 + 0.030 * exp(-1.2 / 0.4)
            e = -0.025 + (e12 + 0.025) * exp(-(t - 1.2) / 0.2)
        }
        # Sum of four uniform numbers (Park and Miller): close to normal, sigma 0.05 mV.
        u = 0
        for (i = 0; i < 4; i++) {
            seed = (seed * 16807) % 2147483647
            u += seed / 2147483647
        }
        e += (u - 2) * 0.05e-3 * 1.732
        printf "%.3f %.7f\n", t, e
    }
}' | "$tool" \
    --time-range 0 "3 s" \
    --potential-range -60 "0 mV" \
    --current "-1 nA" \
    --period 0.001 \
    --date "14.03.1995" \
    --time-of-day "10:42" \
    --name "Oocyte 12, stage V" \
    --operator "A. Example" \
    --line 4 "Ringer solution, 20 °C" \
    --line 5 "holding current -1 nA from 0 s" \
    --line 6 "conductance doubles at 1.2 s" \
    --line 9 "example recording made by korvelin-make-cpt" \
    -o "$here/relaxation.cpt"
