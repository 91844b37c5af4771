#!/usr/bin/env bash
# The Windows zip of scripts/package, unpacked into an empty folder and run under a fresh Wine
# prefix with an empty WINEPATH, so that nothing of the build tree can be found: what it holds,
# that its binaries are stripped with a debug link to a file of the debug zip, and what its
# programs answer on Wine's own system, beside the build tree's programs in the same prefix.
#
#   windows_zip.sh SOURCE_ROOT DIST WIN32_BUILD
set -uo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/checks.sh"

if [[ $# -ne 3 ]]; then
  echo "usage: windows_zip.sh SOURCE_ROOT DIST WIN32_BUILD" >&2
  exit 2
fi
source_root=$(realpath "$1")
dist=$(realpath "$2")
build=$(realpath "$3")
version=$(project_version "$source_root")
name=gamification-$version-win32

scratch=$(mktemp -d)
export WINEPREFIX=$scratch/wine-prefix WINEARCH=win64 WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml=" WINEPATH=""
unset DISPLAY WAYLAND_DISPLAY GAMIFICATION_MACHINE EVENT_MANAGER_ZORBEL_VARIANT
trap 'wineserver -k >/dev/null 2>&1; rm -rf "$scratch"' EXIT

unpacked=$scratch/unpacked
mkdir -p "$unpacked"
if ! (cd "$unpacked" && unzip -q "$dist/$name.zip" && unzip -q "$dist/$name-debug.zip"); then
  fail "cannot unpack $name.zip and $name-debug.zip"
  finish windows_zip
fi
top=$unpacked/$name
bin=$top/bin

# The binaries: ours, and the runtime DLLs they import (the C++ runtime of this compiler).
files=$(cd "$top" && find bin lib -type f | sort)
check_equal "the zip's programs and libraries" "bin/gamification-host.exe
bin/gamification-inspect.exe
bin/gamification.dll
bin/libgcc_s_dw2-1.dll
bin/libstdc++-6.dll
bin/libwinpthread-1.dll
lib/cmake/gamification/gamificationConfig.cmake
lib/cmake/gamification/gamificationConfigVersion.cmake
lib/libgamification.dll.a
lib/pkgconfig/gamification.pc" "$files"
check "the zip holds the public headers" test -f "$top/include/gamification/gamification.h"
# The files the zip ships load on Windows XP SP3: their imports against the allow list (which
# it lists on standard output; a function XP lacks is named on standard error).
quiet() { "$@" >/dev/null; }
check "no binary of the zip imports a function Windows XP lacks" \
  quiet "$source_root/tests/windows/check_imports.py" --allow "$source_root/tests/windows/xp_imports.txt" \
  "$bin"/*.dll "$bin"/*.exe
check "the zip holds the docs" test -f "$top/doc/README.md"
check "the zip holds the licence at its top" cmp -s "$source_root/LICENSE" "$top/LICENSE"
check "the zip holds the third-party notices at its top" cmp -s "$source_root/THIRD-PARTY-NOTICES" "$top/THIRD-PARTY-NOTICES"
# The notices name the Debian packages the third-party files came from by version: the versions
# this machine built the zip with, so that an updated toolchain cannot ship without its notices.
while read -r package version; do
  installed=$(dpkg-query -W -f '${Version}' "$package" 2>/dev/null)
  check "THIRD-PARTY-NOTICES: $package $version is the version installed ($installed)" \
    bash -c '[[ $0 == "$1"* ]]' "$installed" "$version"
done < <(sed -nE 's/^From: +Debian package ([^ ]+) ([^ ():]+).*/\1 \2/p' "$top/THIRD-PARTY-NOTICES" | sort -u)
# Every DLL of the zip that is not the module is a third-party file: the notices name it.
for dll in "$bin"/*.dll; do
  [[ $(basename "$dll") == gamification.dll ]] && continue
  check "THIRD-PARTY-NOTICES names $(basename "$dll") in a Files: line" \
    bash -c 'grep "^Files: " "$0" | grep -qF "bin/$1"' "$top/THIRD-PARTY-NOTICES" "$(basename "$dll")"
done
for schema in capture error fingerprint setup-info smbios state; do
  check "the zip holds the schema of the support tool's $schema document" test -f "$top/doc/schemas/$schema.schema.json"
done
check "the zip's SHA256SUMS matches its files" bash -c "cd '$top' && sha256sum --quiet -c SHA256SUMS"
check_equal "SHA256SUMS names every other file of the zip" \
  "$(cd "$top" && find . -type f ! -name SHA256SUMS -printf '%P\n' | sort)" "$(cut -c67- "$top/SHA256SUMS")"

for binary in "$bin"/*.exe "$bin"/*.dll; do
  file=$(basename "$binary")
  sections=$(i686-w64-mingw32-objdump -h "$binary")
  check "$file: stripped of its debug information" bash -c "! grep -q '\.debug_info' <<<\"\$0\"" "$sections"
  check_match "$file: has a debug link" '\.gnu_debuglink' "$sections"
  link=$(i686-w64-mingw32-objcopy --dump-section .gnu_debuglink=/dev/stdout "$binary" 2>/dev/null | tr -d '\0' | head -c 200)
  check "$file: its debug link names $file.debug" bash -c '[[ $0 == "$1"* ]]' "$link" "$file.debug"
  debug_file=$unpacked/$name-debug/bin/$file.debug
  if [[ -f $debug_file ]]; then
    check_match "$file.debug holds the debug information" '\.debug_info' "$(i686-w64-mingw32-objdump -h "$debug_file")"
  else
    fail "$file: no $file.debug in $name-debug.zip"
  fi
done
check_equal "the debug zip: one debug file per binary" "$(cd "$bin" && ls | sed 's/$/.debug/')" \
  "$(ls "$unpacked/$name-debug/bin")"
check_equal "no file names the source folder $source_root" "" "$(grep -rlF -- "$source_root" "$unpacked")"

# Under Wine, from the unpacked folder. A fresh prefix holds no installation of the product, and
# Wine opens no disk: the analytics translator cannot be made, and the fingerprint's disk half is
# zero, its firmware half the digest of Wine's own table.
wine_run() { (cd "$1" && shift && wine "$@" 2>"$scratch/wine.err" | tr -d '\r'); }
if ! wine wineboot --init >/dev/null 2>&1 || ! wineserver --wait; then
  fail "a fresh Wine prefix could not be made"
  finish windows_zip
fi

info=$(wine_run "$bin" ./gamification-host.exe info)
# info fails when a translator cannot be made, and says so.
check_equal "host info: exit status 1, no analytics translator" 1 "${PIPESTATUS[0]}"
check_match "host info: says that CreateGaTranslator failed" '^gamification-host: CreateGaTranslator failed: ' \
  "$(<"$scratch/wine.err")"
module_path='Z:'$(tr / '\\' <<<"$bin")'\gamification.dll'
check_match "host info: the zip's module is loaded" "^module file +${module_path//\\/\\\\}\$" "$info"
check_match "host info: both factories answer one object" '^same object from both +yes$' "$info"
check_match "host info: the release build" '^GetBuildConfiguration +2 \(release\)$' "$info"
check_match "host info: a telemetry translator" '^CreateZorbelTranslator +a translator$' "$info"
check_match "host info: no installation, no analytics translator" \
  '^CreateGaTranslator +no error code: Getting of Setup Info failed\.$' "$info"

fingerprint=$(wine_run "$bin" ./gamification-inspect.exe fingerprint)
check_match "inspect fingerprint: no disk digest, a firmware digest" '^0{32}[0-9A-F]{32}$' "$fingerprint"
check "inspect fingerprint: the firmware digest is not zero" bash -c "[[ \$0 != *$(printf '0%.0s' {1..64})* ]]" "$fingerprint"

wine_run "$bin" ./gamification-host.exe --machine "$scratch" info >/dev/null
check_equal "host --machine: refused by the product build" 1 "${PIPESTATUS[0]}"
check_match "host --machine: says why" 'this build has no emulated machines' "$(<"$scratch/wine.err")"

# The build tree's programs in the same prefix answer the same, but for where the module lies.
build_module='Z:'$(tr / '\\' <<<"$build/bin")'\gamification.dll'
build_info=$(wine_run "$build/bin" ./gamification-host.exe info)
check_equal "host info: the build tree's answer" "${build_info//"$build_module"/MODULE}" "${info//"$module_path"/MODULE}"
check_equal "inspect fingerprint: the build tree's answer" \
  "$(wine_run "$build/bin" ./gamification-inspect.exe fingerprint)" "$fingerprint"

# A host developer's host, built on the unpacked zip alone (its headers and package
# configuration) and run beside the zip's module on its runtime DLLs: the module's exception for
# a system without the installation reaches the host through the shared runtime.
example_build=$scratch/example-host
if cmake -S "$source_root/examples/host" -B "$example_build" -G Ninja -DCMAKE_BUILD_TYPE=Release \
     "-DCMAKE_TOOLCHAIN_FILE=$source_root/cmake/toolchains/mingw-i686-posix.cmake" \
     "-Dgamification_DIR=$top/lib/cmake/gamification" >"$scratch/example.log" 2>&1 &&
   cmake --build "$example_build" >>"$scratch/example.log" 2>&1; then
  cp "$example_build/gamification-example-host.exe" "$bin/"
  example=$(wine_run "$bin" ./gamification-example-host.exe)
  check_equal "example host on the zip: exit status 1 (no installation)" 1 "${PIPESTATUS[0]}"
  check_match "example host on the zip: loads the zip's module" "^module: .*gamification\.dll\$" "$example"
  check_match "example host on the zip: the module's exception, caught in the host" \
    'Getting of Setup Info failed\. \(code -1\)' "$(<"$scratch/wine.err")"
else
  fail "the example host does not build on the unpacked zip"
  sed 's/^/    /' "$scratch/example.log" >&2
fi

finish windows_zip
