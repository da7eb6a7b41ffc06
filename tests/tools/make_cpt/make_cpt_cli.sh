#!/bin/sh
# korvelin-make-cpt run as a program: what a refused input prints, that it writes nothing,
# and the parts of --split.
# Usage: sh make_cpt_cli.sh TOOL
set -u
tool=$1
. "$(dirname "$0")/cli_support.sh"

printf 'Time (ms),Vm (mV)\r\n0,-50.2\r\n0.1,x\r\n' > bad.csv
"$tool" -o bad.cpt bad.csv 2> err
[ $? -eq 1 ] || fail "a bad cell gives exit status 1"
[ "$(cat err)" = 'korvelin-make-cpt: bad.csv, line 3, column 2: "x" is not a number' ] ||
    fail "the bad cell's message: $(cat err)"
[ ! -e bad.cpt ] || fail "a refused input writes nothing"

awk 'BEGIN { for (k = 0; k < 16380; k++) printf "%d\t%.6f\n", k, -0.07 }' > long.txt
"$tool" -o long.cpt long.txt 2> err
[ $? -eq 1 ] || fail "a long recording gives exit status 1"
grep -q 'more than the 16379 .* --split .* --every 2 ' err || fail "the ways out: $(cat err)"
[ -z "$(ls | grep cpt)" ] || fail "a long recording writes nothing"

"$tool" --split -o long.cpt long.txt 2> err || fail "--split: $(cat err)"
[ "$(ls | grep cpt | tr '\n' ' ')" = "long-01.cpt long-02.cpt " ] || fail "the parts: $(ls)"
[ "$(wc -c < long-02.cpt)" -eq 775 ] || fail "the second part holds one sample"

# The output, a link to it or a part of --split that is the input itself is refused.
printf '0\t-0.05\n0.1\t-0.04\n' > in.txt
cp in.txt in-01.txt
ln -s in.txt link.cpt
ln in.txt hard.cpt
for args in "-o in.txt in.txt" "-o link.cpt in.txt" "-o hard.cpt in.txt" "-o ./in.txt in.txt" \
    "--split -o in.txt in-01.txt"; do
    # shellcheck disable=SC2086
    "$tool" $args 2> err
    [ $? -eq 2 ] || fail "$args: the input named as output gives exit status 2"
    grep -q 'names the input' err || fail "$args: the message: $(cat err)"
    cmp -s in.txt in-01.txt || fail "$args: the input is kept"
done
rm -f in-01.txt link.cpt hard.cpt

# A shorter --split series removes the earlier parts beyond it, and says so.
awk 'BEGIN { for (k = 0; k < 3 * 16379; k++) printf "%d\t%.6f\n", k, -0.07 }' > three.txt
"$tool" --split -o series.cpt three.txt 2> err || fail "--split of three: $(cat err)"
echo keep > series-notes.cpt
"$tool" --split -o series.cpt long.txt 2> err || fail "--split of two: $(cat err)"
[ "$(ls series* | tr '\n' ' ')" = "series-01.cpt series-02.cpt series-notes.cpt " ] ||
    fail "the earlier third part goes: $(ls series*)"
grep -q '^series-03.cpt: removed' err || fail "the removed part is named: $(cat err)"
# A column that is neither time nor potential is noted; a recording given as input is named.
printf 't (s),Vm (mV),Im (pA)\n0,-50,1\n0.1,-51,2\n' > cols.csv
"$tool" -o cols.cpt cols.csv 2> err || fail "three columns: $(cat err)"
grep -qx 'korvelin-make-cpt: note: column 3 "Im (pA)" is not used' err ||
    fail "the unused column's note: $(cat err)"
"$tool" -o again.cpt cols.cpt 2> err
[ $? -eq 1 ] || fail "a recording as input gives exit status 1"
[ "$(cat err)" = 'korvelin-make-cpt: cols.cpt: the file is an experiment data file, not a table of columns' ] ||
    fail "a recording as input: $(cat err)"
case "$("$tool" --version)" in
"korvelin-make-cpt "[0-9]*) ;;
*) fail "--version: $("$tool" --version)" ;;
esac

"$tool" --bogus 2> err
[ $? -eq 2 ] || fail "a usage error gives exit status 2"

# The input's and the output's names are shown with their control characters as escapes.
printf '0\t-0.05\n0.1\t-0.04\n' > "$(printf 'in\033[2K.txt')"
"$tool" -o "$(printf 'out\r.cpt')" "$(printf 'in\033[2K.txt')" 2> err ||
    fail "names with control characters: $(cat -v err)"
grep -q '^out\\x0D.cpt: 2 samples, ' err || fail "the summary names the output: $(cat -v err)"
printf '0\t-0.05\n0.1\tx\n' > "$(printf 'bad\033[2K.txt')"
"$tool" -o bad.cpt "$(printf 'bad\033[2K.txt')" 2> err
grep -q '^korvelin-make-cpt: bad\\x1B\[2K.txt, line 2, column 2: "x" is not' err ||
    fail "the message names the input: $(cat -v err)"
[ -z "$(tr -d -c '\033\r' < err)" ] || fail "no control character is printed: $(cat -v err)"
exit $failed
