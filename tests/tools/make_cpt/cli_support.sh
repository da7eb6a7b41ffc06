# Sourced by the command-line tests of korvelin-make-cpt: runs the rest of the test in a fresh
# folder, removed at exit, and gives fail(), which prints why and marks the run as failed;
# the test ends with `exit $failed`.
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work" || exit 1
failed=0
fail() {
    echo "FAILED: $*"
    failed=1
}
