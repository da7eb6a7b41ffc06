#!/usr/bin/env bash
# The examples of examples/cluster on real schedulers, over 200 small recordings (copies of
# the test vectors): the Slurm job array on a one-machine cluster that this test starts, or
# the Snakefile with snakemake -j 4. Either way the merged table must be byte for byte the
# table of one unsplit run, with the same settings folder, and --recompute must find every
# row identical. Exit 77 (skipped) says why where the scheduler cannot be started.
#
#   cluster_test.sh slurm|snakemake BATCH EXAMPLES VECTORS WORK
set -euo pipefail

scheduler=$1
batch=$2
examples=$3
vectors=$4
work=$5
parts=4

skip() {
    echo "Skipped: $*"
    exit 77
}

rm -rf "$work"
mkdir -p "$work/archive"
cd "$work"

# 200 recordings: the vectors' recordings, copied under numbered names in sorted order.
make_archive() {
    local sources=("$vectors"/*.cpt) n=0
    while [ "$n" -lt 200 ]; do
        cp "${sources[n % ${#sources[@]}]}" "archive/$(printf '%03d' "$n")-$(basename "${sources[n % ${#sources[@]}]}")"
        n=$((n + 1))
    done
}

# The table of one unsplit run, for the comparison.
unsplit_run() {
    local start end
    start=$(date +%s.%N)
    "$batch" --quiet --table unsplit.csv archive || [ $? -eq 1 ]
    end=$(date +%s.%N)
    echo "unsplit run of 200 recordings: $(awk "BEGIN { printf \"%.2f\", $end - $start }") s"
}

check_merged() {
    cmp merged/results.csv unsplit.csv
    diff <(ls merged/results.settings) <(ls unsplit.settings)
    "$batch" --recompute merged/results.csv --base . | tee recompute.txt
    grep -qx "200 rows: 200 identical" recompute.txt
    echo "merged table of $parts parts: identical to the unsplit run's"
}

# A free port on the loopback, for one daemon.
free_port() {
    /usr/bin/python3 -c 'import socket
s = socket.socket()
s.bind(("127.0.0.1", 0))
print(s.getsockname()[1])'
}

# Waits up to `seconds` for `command` to succeed.
wait_for() {
    local seconds=$1
    shift
    local until=$((SECONDS + seconds))
    while ! "$@" >/dev/null 2>&1; do
        [ "$SECONDS" -ge "$until" ] && return 1
        sleep 0.2
    done
}

run_slurm() {
    [ "$(id -u)" -eq 0 ] || skip "the Slurm test starts slurmd, which needs root"
    for program in munged mungekey slurmctld slurmd sbatch squeue scontrol; do
        command -v "$program" >/dev/null || PATH=$PATH:/usr/sbin command -v "$program" >/dev/null ||
            skip "$program is not installed (scripts/setup.sh installs slurm-wlm and munge)"
    done
    export PATH=$PATH:/usr/sbin
    local state=$work/slurm
    mkdir -p "$state/spool" "$state/state" "$state/munge"
    chmod 700 "$state/munge"
    # A key made for this test alone.
    mungekey --create --keyfile="$state/munge/munge.key" --force
    chmod 400 "$state/munge/munge.key"
    pids=() # global: the trap runs after this function has returned
    # Every daemon is stopped at the end, also when a step fails.
    stop_daemons() {
        for pid in "${pids[@]}"; do
            kill "$pid" 2>/dev/null || true
        done
        for pid in "${pids[@]}"; do
            for _ in $(seq 50); do
                kill -0 "$pid" 2>/dev/null || break
                sleep 0.1
            done
            kill -9 "$pid" 2>/dev/null || true
        done
    }
    trap stop_daemons EXIT
    munged --foreground --force --socket="$state/munge/munge.socket" \
        --key-file="$state/munge/munge.key" --pid-file="$state/munge/munged.pid" \
        --seed-file="$state/munge/munge.seed" --log-file="$state/munge/munged.log" \
        >"$state/munged.out" 2>&1 &
    pids+=($!)
    wait_for 20 test -S "$state/munge/munge.socket" || skip "munged does not start: $(tail -3 "$state/munged.out")"

    local controller_port node_port cpus
    controller_port=$(free_port)
    node_port=$(free_port)
    cpus=$(nproc)
    cat >"$state/slurm.conf" <<CONF
ClusterName=korvelin-test
SlurmctldHost=localhost(127.0.0.1)
SlurmctldPort=$controller_port
SlurmdPort=$node_port
SlurmUser=root
SlurmdUser=root
AuthType=auth/munge
AuthInfo=socket=$state/munge/munge.socket
CredType=cred/munge
StateSaveLocation=$state/state
SlurmdSpoolDir=$state/spool
SlurmctldPidFile=$state/slurmctld.pid
SlurmdPidFile=$state/slurmd.pid
SlurmctldLogFile=$state/slurmctld.log
SlurmdLogFile=$state/slurmd.log
ProctrackType=proctrack/linuxproc
TaskPlugin=task/none
JobAcctGatherType=jobacct_gather/none
AccountingStorageType=accounting_storage/none
SchedulerType=sched/backfill
SelectType=select/cons_tres
SelectTypeParameters=CR_Core
MpiDefault=none
# Each daemon binds to its own address, 127.0.0.1, not to every address of the machine.
CommunicationParameters=NoInAddrAny,NoCtldInAddrAny
ReturnToService=2
SlurmctldParameters=enable_configless
MinJobAge=300
NodeName=localhost NodeAddr=127.0.0.1 NodeHostname=localhost CPUs=$cpus State=UNKNOWN
PartitionName=test Nodes=localhost Default=YES MaxTime=10 State=UP
CONF
    export SLURM_CONF=$state/slurm.conf
    slurmctld -D -i -f "$SLURM_CONF" >"$state/slurmctld.out" 2>&1 &
    pids+=($!)
    wait_for 30 scontrol ping || skip "slurmctld does not start: $(tail -3 "$state/slurmctld.log" 2>/dev/null)"
    slurmd -D -N localhost -f "$SLURM_CONF" >"$state/slurmd.out" 2>&1 &
    pids+=($!)
    wait_for 30 sh -c 'sinfo -h -N -o %t | grep -qE "^(idle|mix|alloc)"' ||
        skip "slurmd does not start: $(tail -3 "$state/slurmd.log" 2>/dev/null)"

    make_archive
    unsplit_run
    mkdir merged
    local start end array
    start=$(date +%s.%N)
    array=$(KORVELIN_BATCH=$batch KORVELIN_ARCHIVE=archive KORVELIN_TABLE=merged/results.csv \
        sbatch --parsable --array=1-$parts --chdir="$work" "$examples/cluster/archive.sbatch")
    # The array's tasks, then the merge job that the first task submits.
    wait_for 120 test -s merged/results.csv || {
        tail -n 20 "$state/slurmctld.log" korvelin-*.log || true
        echo "the array job $array and its merge job did not end in time"
        exit 1
    }
    wait_for 60 sh -c "[ -z \"\$(squeue -h)\" ]"
    end=$(date +%s.%N)
    echo "through Slurm, $parts parts, merged and computed again: $(awk "BEGIN { printf \"%.2f\", $end - $start }") s"
    cat korvelin-*-merge.log
    grep -qx "200 rows: 200 identical" korvelin-*-merge.log
    check_merged
}

run_snakemake() {
    command -v snakemake >/dev/null || skip "snakemake is not installed (scripts/setup.sh installs it)"
    make_archive
    unsplit_run
    local start end
    start=$(date +%s.%N)
    timeout 150 snakemake -s "$examples/cluster/Snakefile" -j "$parts" --quiet \
        --config archive=archive table=merged/results.csv parts=$parts batch="$batch"
    end=$(date +%s.%N)
    echo "through snakemake -j $parts: $(awk "BEGIN { printf \"%.2f\", $end - $start }") s"
    grep -qx "200 rows: 200 identical" merged/results.csv.recomputed
    check_merged
}

case $scheduler in
slurm) run_slurm ;;
snakemake) run_snakemake ;;
*)
    echo "unknown scheduler $scheduler"
    exit 2
    ;;
esac
