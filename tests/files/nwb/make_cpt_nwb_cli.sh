#!/bin/sh
# korvelin-make-cpt with NWB files: every sweep of an ABF file into one NWB file, with or
# without stimuli, and back to the same experiment data files as made from the ABF file
# directly; an experiment data file into NWB and back byte for byte, the same bytes each
# time; sweeps and tables longer than an experiment data file whole; what cannot be done
# refused.
# usage: make_cpt_nwb_cli.sh KORVELIN-MAKE-CPT FIXTURES EXAMPLES KORVELIN-BATCH
set -eu
make_cpt=$1 fixtures=$2 examples=$3 batch=$4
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

# Sweeps of 20000 samples go whole into the NWB file: korvelin-batch evaluates sweep 2 of it
# as of the ABF file, up to its last samples. An experiment data file holds neither the sweep
# nor a series of that length, and says so.
ramp=$fixtures/abf/17o05027_ic_ramp.abf
"$make_cpt" --sweep all --current "-50 pA" -o ramp.nwb "$ramp" 2>out.txt
grep -qx "ramp.nwb: 2 sweeps, 40000 samples" out.txt || fail "long sweeps: $(cat out.txt)"
"$batch" --no-settings --current "-50 pA" --sweep 2 --evaluate 1000 --average 16000 19999 \
    --table abf.tsv "$ramp" 2>/dev/null
"$batch" --no-settings --sweep 2 --evaluate 1000 --average 16000 19999 --table nwb.tsv \
    ramp.nwb 2>/dev/null
# All but the file, its hash, the options and where the current came from.
cut -f 2-23,25 abf.tsv >abf.cut
cut -f 2-23,25 nwb.tsv >nwb.cut
tab=$(printf '\t')
grep -q "^ok${tab}20000${tab}5e-05${tab}" nwb.cut || fail "the long sweep read back: $(cat nwb.tsv)"
cmp abf.cut nwb.cut || fail "the long sweep reads otherwise from NWB: $(cat abf.tsv nwb.tsv)"
if "$make_cpt" --sweep 2 -o long.cpt ramp.nwb 2>err.txt; then fail "a long series to .cpt"; fi
grep -qx "korvelin-make-cpt: ramp.nwb: /acquisition/sweep_002: the recording has 20000 samples, more than the 16379 an experiment data file holds" err.txt ||
    fail "$(cat err.txt)"
if "$make_cpt" --current "-50 pA" -o long.cpt "$ramp" 2>err.txt; then fail "a long sweep to .cpt"; fi
grep -qx "korvelin-make-cpt: 17o05027_ic_ramp.abf: sweep 1 has 20000 samples, more than the 16379 an experiment data file holds; give --split to write long-01.cpt, long-02.cpt ... of at most 16379 samples each, or --every 2 to keep every 2nd sample at 2 times the period" err.txt ||
    fail "$(cat err.txt)"
[ ! -e long.cpt ] || fail "a refused sweep wrote its output"
awk 'BEGIN { for (k = 0; k < 20000; k++) printf "%d\t%.6f\n", k, -0.07 + k * 1e-6 }' >rows.txt
"$make_cpt" --time-unit ms -o rows.nwb rows.txt 2>out.txt
grep -qx "rows.nwb: 1 sweep, 20000 samples" out.txt || fail "a long table: $(cat out.txt)"
"$batch" --no-settings --average 19998 19999 --table rows.tsv rows.nwb 2>/dev/null
grep -q "${tab}-0.05000" rows.tsv || fail "the last rows of the table: $(cat rows.tsv)"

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
