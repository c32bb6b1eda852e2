# Sourced by the host tests: a scratch folder and a named check that counts failures.
T=$(mktemp -d)
trap 'chmod -R u+w "$T" 2>/dev/null; rm -rf "$T"' EXIT
fails=0
check() { if eval "$2"; then echo "ok: $1"; else echo "FAILED: $1"; fails=$((fails + 1)); fi; }
finish() { echo "$fails failed"; [ $fails -eq 0 ]; }
