#!/usr/bin/env bash
# The tools' manual pages as man sets them at 80 columns: every section a manual page has, in
# its order, no line past the width, no complaint of groff's, and no path of the source or
# build tree.
#
#   man_pages.sh SOURCE_ROOT BUILD_DIR PAGE...
set -uo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/checks.sh"

if [[ $# -lt 3 ]]; then
  echo "usage: man_pages.sh SOURCE_ROOT BUILD_DIR PAGE..." >&2
  exit 2
fi
source_root=$(realpath "$1")
build=$(realpath "$2")
shift 2
if ! command -v man >/dev/null; then
  echo "man_pages: man is not installed; run scripts/setup" >&2
  exit 1
fi

sections="NAME
SYNOPSIS
DESCRIPTION
OPTIONS
ENVIRONMENT
EXIT STATUS
FILES
EXAMPLES
SEE ALSO"
for page in "$@"; do
  name=$(basename "$page" .1)
  text=$(MANWIDTH=80 MAN_KEEP_FORMATTING= man --warnings -l "$page" 2>"$page.warnings" | col -b)
  check_equal "$name: groff says nothing of the page" "" "$(<"$page.warnings")"
  # Headings are the lines that start in the first column, but the header and footer.
  headings=$(sed -n '2,$p' <<<"$text" | grep -E '^[A-Z][A-Z ]+$' | grep -xF -f <(printf '%s\n' "$sections"))
  check_equal "$name: the sections of a manual page, in order" "$sections" "$headings"
  check_equal "$name: no line past 80 columns" "" "$(awk 'length > 80' <<<"$text")"
  check_match "$name: ENVIRONMENT names GAMIFICATION_MACHINE" '^ +GAMIFICATION_MACHINE' \
    "$(sed -n '/^ENVIRONMENT$/,/^[A-Z]/p' <<<"$text")"
  check_equal "$name: no path of the source or build tree" "" \
    "$(grep -nE "docs/|build/|$source_root|$build" <<<"$text")"
  check_match "$name: where bugs go" '^ +Report bugs to: <[^@>]+@[^>]+>$' "$text"
done

finish man_pages
