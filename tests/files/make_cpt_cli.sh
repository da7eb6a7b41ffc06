#!/bin/sh
# korvelin-make-cpt run as a program: what a refused input prints, that it writes nothing,
# and the parts of --split.
# Usage: sh make_cpt_cli.sh TOOL
set -u
tool=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work" || exit 1
failed=0
fail() {
    echo "FAILED: $*"
    failed=1
}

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

case "$("$tool" --version)" in
"korvelin-make-cpt "[0-9]*) ;;
*) fail "--version: $("$tool" --version)" ;;
esac

"$tool" --bogus 2> err
[ $? -eq 2 ] || fail "a usage error gives exit status 2"
exit $failed
