#!/usr/bin/env bash
# Draws the program's two 32 x 32 icons with ImageMagick: ICON_1, a potential curve relaxing
# after a current step, and ICON_2, a conductance curve with a picked point's cross.
# Run it in this folder; the PNGs it writes are kept in the repository.
set -euo pipefail

# Points of y = base - height * (1 - exp(-(x - start) / tau)) from x = start to x = end.
curve() {
    awk -v s="$1" -v e="$2" -v b="$3" -v h="$4" -v tau="$5" 'BEGIN {
        for (x = s; x <= e; x++) printf "%d,%.1f ", x, b - h * (1 - exp(-(x - s) / tau))
    }'
}

frame=(-fill white -stroke '#202020' -strokewidth 1 -draw 'rectangle 1,1 30,30'
       -stroke '#b0b0b0' -draw 'line 2,16 29,16' -draw 'line 10,2 10,29' -draw 'line 20,2 20,29')

convert -size 32x32 xc:none "${frame[@]}" -fill none -stroke '#0000ff' -strokewidth 2 \
    -draw "polyline 3,25 8,25 $(curve 8 17 25 17 2.5) $(curve 17 28 8 -17 2.5)" \
    -strip ICON_1.png

convert -size 32x32 xc:none "${frame[@]}" -fill none -stroke '#ff0000' -strokewidth 2 \
    -draw "polyline 3,24 $(curve 4 28 24 18 4)" \
    -stroke '#000000' -strokewidth 1 -draw 'line 11,9 19,9' -draw 'line 15,5 15,13' \
    -strip ICON_2.png
