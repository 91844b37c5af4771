#!/usr/bin/env bash
# A crash address in the zip's gamification.dll, turned into function and line by the steps of
# docs/debugging.md: the release zip and the debug zip of scripts/package unpacked over each
# other, the address given as a crash report gives it (module + offset), resolved with the
# toolchain's addr2line through the DLL's debug link and with gdb.
#
#   crash_address.sh SOURCE_ROOT DIST
set -uo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/checks.sh"

if [[ $# -ne 2 ]]; then
  echo "usage: crash_address.sh SOURCE_ROOT DIST" >&2
  exit 2
fi
source_root=$(realpath "$1")
dist=$(realpath "$2")
version=$(project_version "$source_root")
name=gamification-$version-win32

scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
if ! (cd "$scratch" && unzip -q "$dist/$name.zip" && unzip -q -n "$dist/$name-debug.zip"); then
  fail "cannot unpack $name.zip with $name-debug.zip over it"
  finish crash_address
fi
bin=$scratch/$name/bin
dll=$bin/gamification.dll
check "the debug file lies beside the DLL" test -f "$dll.debug"

# The crash: an offset inside the exported CreateGamificationModuleRaw (a C name, which the
# 32-bit symbol table writes with a leading underscore), a quarter of the way to the next symbol
# (past the first instruction, short of the padding after the last), from the symbol table of
# the debug file.
image_base=$(i686-w64-mingw32-objdump -p "$dll" | awk '$1 == "ImageBase" {print $2}')
read -r start next < <(i686-w64-mingw32-nm -n --defined-only "$dll.debug" |
  awk 'found {print start, $1; exit} $3 == "_CreateGamificationModuleRaw" {start = $1; found = 1}')
if [[ -z $image_base || -z ${start:-} || -z ${next:-} ]]; then
  fail "no image base or no CreateGamificationModuleRaw in gamification.dll.debug"
  finish crash_address
fi
rva=$(( 0x$start - 0x$image_base + (0x$next - 0x$start) / 4 ))
printf -v report 'gamification.dll+0x%x' "$rva"

# The documented steps: the offset after "gamification.dll+" plus the DLL's ImageBase is the
# address the debug information speaks of.
offset=${report#gamification.dll+}
printf -v address '0x%x' $(( 0x$image_base + offset ))

# The function's definition in the sources and the end of its body: the line must lie in them.
first_line=$(grep -n '^vtx::gamification::IModule\* CreateGamificationModuleRaw()' \
  "$source_root/src/module/exports.cpp" | cut -d: -f1)
last_line=$(awk -v from="$first_line" 'NR > from && /^}/ {print NR; exit}' "$source_root/src/module/exports.cpp")

# LOCATION: FILE:LINE inside CreateGamificationModuleRaw's body. The file is named as the build
# maps it: the source folder is ".", the build folder (the compilation's folder) "build".
in_function() {
  [[ $1 =~ ^(build/)?(\./)?src/module/exports\.cpp:([0-9]+)$ ]] &&
    (( BASH_REMATCH[3] >= first_line && BASH_REMATCH[3] <= last_line ))
}

resolved=$(i686-w64-mingw32-addr2line -f -C -e "$dll" "$address")
check_equal "addr2line on the DLL, through its debug link: the function of $report" \
  CreateGamificationModuleRaw "$(sed -n 1p <<<"$resolved")"
check "addr2line: $report lies in src/module/exports.cpp:$first_line-$last_line ($(sed -n 2p <<<"$resolved"))" \
  in_function "$(sed -n 2p <<<"$resolved")"

if command -v gdb >/dev/null; then
  gdb_answer=$(gdb -nx -batch -ex "info symbol $address" -ex "info line *$address" "$dll" 2>&1)
  check_match "gdb: the function of $report" '^CreateGamificationModuleRaw( \+ [0-9]+)? in section \.text' "$gdb_answer"
  gdb_line=$(sed -nE 's/^Line ([0-9]+) of "(\.\/)?src\/module\/exports\.cpp".*/src\/module\/exports.cpp:\1/p' <<<"$gdb_answer")
  check "gdb: $report lies in src/module/exports.cpp:$first_line-$last_line (${gdb_line:-no line})" \
    in_function "$gdb_line"
fi

finish crash_address
