# Shared by the package tests: a failure is counted and said, and the test goes on, so that one
# run shows everything that is wrong; `finish` ends the test with the verdict.
failures=0
checks=0

# project_version SOURCE_ROOT: the version the packages are named by, from project(VERSION).
project_version() {
  sed -nE 's/^project\(gamification VERSION ([0-9.]+).*/\1/p' "$1/CMakeLists.txt"
}

fail() {
  echo "FAIL: $*" >&2
  failures=$((failures + 1))
}

# check DESCRIPTION COMMAND...: passes when COMMAND succeeds.
check() {
  local description=$1
  shift
  checks=$((checks + 1))
  if ! "$@"; then fail "$description"; fi
}

# check_equal DESCRIPTION EXPECTED ACTUAL
check_equal() {
  checks=$((checks + 1))
  if [[ $2 != "$3" ]]; then
    fail "$1"
    diff <(printf '%s\n' "$2") <(printf '%s\n' "$3") | sed 's/^/    /' >&2
  fi
}

# check_match DESCRIPTION REGEX TEXT: some line of TEXT matches the extended REGEX.
check_match() {
  checks=$((checks + 1))
  if ! grep -qE -- "$2" <<<"$3"; then
    fail "$1: no line matches /$2/ in:"
    sed 's/^/    /' <<<"$3" >&2
  fi
}

finish() {
  local name=$1
  if [[ $failures -gt 0 ]]; then
    echo "$name: $failures of $checks checks failed" >&2
    exit 1
  fi
  echo "$name: $checks checks passed"
}
