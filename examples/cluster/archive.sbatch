#!/bin/bash
# An archive of recordings evaluated on a Slurm cluster: a job array of which each task runs
# one part (korvelin-batch --shard K/N), then a job that waits for the whole array, merges the
# parts into the table one run would have made and computes that table again.
#
#   sbatch examples/cluster/archive.sbatch              # 4 parts, from the current folder
#   sbatch --array=1-16 examples/cluster/archive.sbatch # 16 parts
#
# What it reads, from the environment (sbatch hands the submitting shell's on):
#   KORVELIN_ARCHIVE  the recordings or the folder of them (default: archive)
#   KORVELIN_TABLE    the merged table, .csv or .tsv (default: results.csv)
#   KORVELIN_OPTIONS  further options of every part, e.g. "--evaluate 1150" (default: none)
#   KORVELIN_BATCH    the program (default: korvelin-batch on the PATH)
# The parts go into parts/ beside the table, each with its settings folder.
#SBATCH --job-name=korvelin-archive
#SBATCH --array=1-4
#SBATCH --ntasks=1
#SBATCH --output=korvelin-%A_%a.log
set -euo pipefail

archive=${KORVELIN_ARCHIVE:-archive}
table=${KORVELIN_TABLE:-results.csv}
batch=${KORVELIN_BATCH:-korvelin-batch}
read -r -a options <<< "${KORVELIN_OPTIONS:-}"
extension=${table##*.}
parts_folder=$(dirname "$table")/parts

count=${SLURM_ARRAY_TASK_COUNT:?submit this script with sbatch, as a job array}
k=${SLURM_ARRAY_TASK_ID}
mkdir -p "$parts_folder"
# Exit status 1 says that some recordings failed: their rows say why, and the part stands.
"$batch" --quiet "${options[@]}" --shard "$k/$count" \
    --table "$parts_folder/part-$k-of-$count.$extension" "$archive" || [ $? -eq 1 ]

# The first task submits the merge, to start once every task of the array has ended: every
# part's table (a part missing is refused by name), then the merged table computed again,
# with the recordings' names relative to the folder the parts ran in (--base).
if [ "$k" = "${SLURM_ARRAY_TASK_MIN:-1}" ]; then
    merge=("$batch" --merge "$table")
    for ((part = 1; part <= count; part++)); do
        merge+=("$parts_folder/part-$part-of-$count.$extension")
    done
    sbatch --job-name=korvelin-merge --dependency="afterany:$SLURM_ARRAY_JOB_ID" \
        --output="korvelin-%j-merge.log" \
        --wrap "$(printf '%q ' "${merge[@]}") && $(printf '%q ' "$batch" --recompute "$table" --base "$PWD")"
fi
