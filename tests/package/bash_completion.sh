#!/usr/bin/env bash
# The tools' bash completion, run as bash runs it: each completion file sourced, its function
# called with the words of a command line, and what it offers compared with what it should.
# Every command the --help of a tool lists must be offered.
#
#   bash_completion.sh HOST INSPECT HOST_COMPLETION INSPECT_COMPLETION
set -uo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/checks.sh"

if [[ $# -ne 4 ]]; then
  echo "usage: bash_completion.sh HOST INSPECT HOST_COMPLETION INSPECT_COMPLETION" >&2
  exit 2
fi
host=$(realpath "$1")
inspect=$(realpath "$2")
# shellcheck disable=SC1090
source "$3" || fail "$3 cannot be sourced"
# shellcheck disable=SC1090
source "$4" || fail "$4 cannot be sourced"

# A folder of one folder and one file, for what completes folders and files.
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
mkdir "$scratch/machine1"
: >"$scratch/table.bin"
cd "$scratch" || exit 1

# offered LINE: what the completion offers for LINE (its last word the one being completed,
# empty after a trailing space), sorted, space-separated.
offered() {
  local line=$1
  local -a words
  read -r -a words <<<"$line"
  [[ $line == *" " ]] && words+=("")
  COMP_WORDS=("${words[@]}")
  COMP_CWORD=$((${#words[@]} - 1))
  COMP_LINE=$line
  COMP_POINT=${#line}
  COMPREPLY=()
  local function
  function=$(complete -p "${words[0]}" 2>/dev/null | sed -nE 's/.* -F ([^ ]+) .*/\1/p')
  if [[ -z $function ]]; then
    echo "(no completion for ${words[0]})"
    return
  fi
  "$function" "${words[0]}" "${words[COMP_CWORD]}" "${words[COMP_CWORD - 1]:-}"
  printf '%s\n' "${COMPREPLY[@]}" | sort | paste -sd ' ' -
}

# The line, then what it must offer.
cases=(
  "gamification-host |help info translate"
  "gamification-host t|translate"
  "gamification-host --module |machine1 table.bin"
  "gamification-host --machine |machine1"
  "gamification-host --machine=x --tracking-id |"
  "gamification-host --tracking-id x tr|translate"
  "gamification-host translate --h|--help --hits-only"
  "gamification-host translate |machine1 table.bin"
  "gamification-host info |"
  "gamification-host --v|--version"
  "gamification-inspect |capture compare fingerprint help setup-info smbios state"
  "gamification-inspect s|setup-info smbios state"
  "gamification-inspect --machine machine1 --json f|fingerprint"
  "gamification-inspect --|--help --json --machine --version --wait"
  "gamification-inspect fingerprint --e|--explain"
  "gamification-inspect state --r|--run-installer"
  "gamification-inspect smbios --f|--field"
  "gamification-inspect smbios --field |"
  "gamification-inspect smbios --field x |machine1 table.bin"
  "gamification-inspect capture |machine1"
  "gamification-inspect -- --m|"
)
for entry in "${cases[@]}"; do
  line=${entry%%|*}
  check_equal "completion of \"$line\"" "${entry#*|}" "$(offered "$line")"
done

# Every command of each --help: the two-space-indented first words of its "commands:" section.
for program in "$host" "$inspect"; do
  name=$(basename "$program")
  listed=$("$program" --help | sed -n '/^commands:$/,/^$/p' | sed -nE 's/^  ([a-z][a-z-]*).*/\1/p' | sort | paste -sd ' ' -)
  check "$name --help lists commands" test -n "$listed"
  check_equal "$name: the completion offers every command of --help" "$listed" "$(offered "$name ")"
done

finish bash_completion
