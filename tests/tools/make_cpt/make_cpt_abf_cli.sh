#!/bin/sh
# korvelin-make-cpt run as a program on ABF files: the sweeps of --sweep all go out all or
# none, and refusals give their exit status and write nothing.
# Usage: sh make_cpt_abf_cli.sh TOOL FIXTURES_DIR
set -u
tool=$1
abf=$2/abf
. "$(dirname "$0")/cli_support.sh"

mkdir ramp-s02.cpt # the second sweep cannot be written
"$tool" -o ramp.cpt --sweep all --every 2 --current "-50 pA" "$abf/17o05027_ic_ramp.abf" 2> err
[ $? -eq 1 ] || fail "a sweep that cannot be written gives exit status 1"
grep -q 'Cannot write ramp-s02.cpt' err || fail "the message names the file: $(cat err)"
[ ! -e ramp-s01.cpt ] || fail "no sweep is written when one cannot be"
rmdir ramp-s02.cpt

"$tool" -o ramp.cpt --sweep all --every 2 --current "-50 pA" "$abf/17o05027_ic_ramp.abf" 2> err ||
    fail "--sweep all: $(cat err)"
[ "$(ls | grep cpt | tr '\n' ' ')" = "ramp-s01.cpt ramp-s02.cpt " ] || fail "the sweeps: $(ls)"
[ "$(wc -c < ramp-s01.cpt)" -eq $((14 * 10000 + 761)) ] || fail "a sweep holds 10000 samples"

"$tool" -o clamp.cpt --current "-50 pA" "$abf/18807005.abf" 2> err
[ $? -eq 1 ] || fail "a file without a potential channel gives exit status 1"
grep -q 'its channels are IN 0 (pA)' err || fail "the channels are named: $(cat err)"
[ ! -e clamp.cpt ] || fail "a refused file writes nothing"

# A file name and a channel name from outside reach the terminal with their control
# characters as escapes.
name=$(printf 'c\033[2K\r.abf')
perl -pe 's/IN 0/\e[2K/g' "$abf/18807005.abf" > "$name"
"$tool" -o clamp.cpt --current "-50 pA" "$name" 2> err
grep -q '^korvelin-make-cpt: c\\x1B\[2K\\x0D.abf has no .* its channels are \\x1B\[2K (pA)$' err ||
    fail "the names are shown with escapes: $(cat -v err)"
[ -z "$(tr -d -c '\033\r' < err)" ] || fail "no control character is printed: $(cat -v err)"

printf '0,-0.05\n0.001,-0.06\n' > two.csv
"$tool" -o two.cpt --channel 1 two.csv 2> /dev/null
[ $? -eq 2 ] || fail "--channel on a text table is a usage error"

"$tool" -o ramp.cpt --every 2 "$abf/17o05027_ic_ramp.abf" 2> err
[ $? -eq 2 ] || fail "an ABF file without --current is a usage error"
grep -q 'the measuring current of an ABF recording is not in the file: give --current' err ||
    fail "the message asks for --current: $(cat err)"
[ ! -e ramp.cpt ] || fail "an ABF file without --current writes nothing"

"$tool" --help | grep -q "an ABF file needs" ||
    fail "--help says what --current is for an ABF file"
exit $failed
