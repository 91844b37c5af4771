# Sourced by the scripts that build: sets `jobs`, the number of compilers and tests run at once.
# JOBS=N caps it (a shared machine, a laptop that should stay usable); by default every core.
jobs=${JOBS:-$(nproc 2>/dev/null || echo 2)}
if ! [[ $jobs =~ ^[1-9][0-9]*$ ]]; then
  echo "${0##*/}: JOBS must be a positive whole number, not \"$jobs\"" >&2
  exit 2
fi
