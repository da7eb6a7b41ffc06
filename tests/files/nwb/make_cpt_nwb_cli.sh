#!/bin/sh
# korvelin-make-cpt with NWB files: every sweep of an ABF file into one NWB file, with or
# without stimuli, and back to the same experiment data files as made from the ABF file
# directly; an experiment data file into NWB and back byte for byte, the same bytes each
# time; what cannot be done refused.
# usage: make_cpt_nwb_cli.sh KORVELIN-MAKE-CPT FIXTURES EXAMPLES
set -eu
make_cpt=$1 fixtures=$2 examples=$3
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"
fail() { echo "FAIL: $*"; exit 1; }

abf=$fixtures/abf/171116sh_0016.abf
"$make_cpt" --sweep all --every 2 --current "-50 pA" -o direct.cpt "$abf" 2>/dev/null
"$make_cpt" --sweep all --every 2 --current "-50 pA" -o sweeps.nwb "$abf" 2>out.txt
grep -qx "sweeps.nwb: 11 sweeps, 110000 samples" out.txt || fail "summary: $(cat out.txt)"
"$make_cpt" --sweep all -o back.cpt sweeps.nwb 2>/dev/null
for part in direct-s*.cpt; do
    cmp "$part" "back${part#direct}" || fail "$part differs after NWB"
done
"$make_cpt" --sweep 3 -o third.cpt sweeps.nwb 2>/dev/null
cmp third.cpt direct-s03.cpt || fail "--sweep 3 of the NWB file"

# Sweeps with the stimulus their protocol steps read back as those without, and the sweeps
# without one are named once.
steps=$fixtures/abf/2020_03_02_0000.abf
"$make_cpt" --sweep all --every 2 --current "-50 pA" -o steps.cpt "$steps" 2>/dev/null
"$make_cpt" --sweep all --every 2 --current "-50 pA" -o steps.nwb "$steps" 2>out.txt
[ "$(grep -c "note: no stimulus series for 10 of the 16 sweeps" out.txt)" = 1 ] ||
    fail "the note on the sweeps without a stimulus: $(cat out.txt)"
"$make_cpt" --sweep all -o back.cpt steps.nwb 2>/dev/null
for part in steps-s*.cpt; do
    cmp "$part" "back${part#steps}" || fail "$part differs after NWB with stimuli"
done

"$make_cpt" -o one.nwb "$examples/relaxation.cpt" 2>/dev/null
"$make_cpt" -o two.nwb "$examples/relaxation.cpt" 2>/dev/null
cmp one.nwb two.nwb || fail "the same input gave other bytes"
"$make_cpt" -o back.cpt one.nwb 2>/dev/null
cmp back.cpt "$examples/relaxation.cpt" || fail ".cpt to NWB and back differs"

if "$make_cpt" --split -o split.nwb "$examples/relaxation.cpt" 2>err.txt; then fail "--split to NWB"; fi
grep -q "an NWB file holds each sweep whole" err.txt || fail "$(cat err.txt)"
printf 'not hdf5' >bad.nwb
if "$make_cpt" -o bad.cpt bad.nwb 2>err.txt; then fail "a file that is not HDF5"; fi
grep -q "bad.nwb is not an HDF5 file" err.txt || fail "$(cat err.txt)"
[ ! -e bad.cpt ] || fail "a refused input wrote its output"
echo ok
