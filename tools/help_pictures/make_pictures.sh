#!/usr/bin/env bash
# Makes the manual's pictures from the program itself, offscreen, into src/resources/help:
# the window with the example recording at each step of an evaluation, the dialogs, and the
# report page (printed to PDF by korvelin-batch, then turned into PNG by pdftoppm).
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
source "$root/scripts/setup.sh"
korvelin_install_missing
korvelin_build --target korvelin-help-pictures korvelin-batch
help="$root/src/resources/help"
example="$root/examples/relaxation.cpt"
export QT_QPA_PLATFORM=offscreen
"$KORVELIN_BUILD/tools/korvelin-help-pictures" "$help" "$example"

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
(cd "$work" && "$KORVELIN_BUILD/tools/korvelin-batch" --reference-points 51 \
    --analytical-points 51 --conductance-range 0 "100 nS" --evaluate 1150 \
    --report report.pdf "$example" >/dev/null)
pdftoppm -png -r 60 -singlefile "$work/report.pdf" "$help/report"
echo "Pictures written to $help"
