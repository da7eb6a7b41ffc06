#!/bin/sh
# Makes the example recording again with the built korvelin-make-cpt and compares it byte for
# byte with the one that is shipped.
# Usage: sh make_cpt_example.sh TOOL EXAMPLES_FOLDER
set -eu
tool=$1
examples=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cp "$examples/make_relaxation.sh" "$work/"
sh "$work/make_relaxation.sh" "$tool" 2>/dev/null
cmp "$work/relaxation.cpt" "$examples/relaxation.cpt"
