# Sourced by the host tests: a scratch folder and a named check that counts failures.
T=$(mktemp -d)
trap 'chmod -R u+w "$T" 2>/dev/null; rm -rf "$T"' EXIT
fails=0
check() { if eval "$2"; then echo "ok: $1"; else echo "FAILED: $1"; fails=$((fails + 1)); fi; }
finish() { echo "$fails failed"; [ $fails -eq 0 ]; }

# Runs the condition until it holds, for at most 30 seconds.
wait_until() {
  local i
  for i in $(seq 1 600); do
    eval "$1" && return 0
    sleep 0.05
  done
  return 1
}
# This shell takes the project's lock (an exclusive flock on FILE) on descriptor FD, as a running
# command holds it. Start commands with FD<&-: a child given the descriptor would hold it too.
hold_lock() { eval "exec $2<\"\$1\""; flock -x "$2"; }
release_lock() { eval "exec $1<&-"; }
