#!/usr/bin/env bash
# The Windows zip of scripts/package, unpacked into an empty folder and run under a fresh Wine
# prefix with an empty WINEPATH, so that nothing of the build tree can be found: what it holds,
# that its binaries are stripped with a debug link to a file of the debug zip, that they carry
# their manifests and version resources, and what its programs answer on Wine's own system,
# beside the build tree's programs in the same prefix, and on emulated machines, beside the
# Linux support tool of the Debian package in DIST (the same documents but for "machine").
#
#   windows_zip.sh SOURCE_ROOT DIST WIN32_BUILD
set -uo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/checks.sh"
source "$(dirname "${BASH_SOURCE[0]}")/../../scripts/runtime_dlls.sh"

if [[ $# -ne 3 ]]; then
  echo "usage: windows_zip.sh SOURCE_ROOT DIST WIN32_BUILD" >&2
  exit 2
fi
source_root=$(realpath "$1")
dist=$(realpath "$2")
build=$(realpath "$3")
version=$(project_version "$source_root")
winpthread=$(runtime_dlls "$source_root" runtime/winpthread)
name=gamification-$version-win32

scratch=$(mktemp -d)
export WINEPREFIX=$scratch/wine-prefix WINEARCH=win64 WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml=" WINEPATH=""
unset DISPLAY WAYLAND_DISPLAY GAMIFICATION_MACHINE EVENT_MANAGER_ZORBEL_VARIANT
trap 'wineserver -k >/dev/null 2>&1; rm -rf "$scratch"' EXIT

# Each zip in a folder of its own, so that what one holds is checked apart from the other; the
# debug zip has the same top folder, to be unpacked over the release zip (crash_address.sh).
unpacked=$scratch/unpacked
debug_unpacked=$scratch/debug-unpacked
mkdir -p "$unpacked" "$debug_unpacked"
if ! (cd "$unpacked" && unzip -q "$dist/$name.zip") || ! (cd "$debug_unpacked" && unzip -q "$dist/$name-debug.zip"); then
  fail "cannot unpack $name.zip and $name-debug.zip"
  finish windows_zip
fi
check_equal "the debug zip: the release zip's top folder, bin/ alone" "$name
$name/bin" "$(cd "$debug_unpacked" && find . -type d -printf '%P\n' | sed '/^$/d' | sort)"
top=$unpacked/$name
bin=$top/bin

# The binaries: ours, and the runtime DLLs they import (the C++ runtime of this compiler).
files=$(cd "$top" && find bin lib -type f | sort)
# The runtime DLLs by the one list that names them.
check_equal "the zip's programs and libraries" "$( (printf '%s\n' bin/gamification-host.exe bin/gamification-inspect.exe \
  bin/gamification.dll lib/cmake/gamification/gamificationConfig.cmake \
  lib/cmake/gamification/gamificationConfigVersion.cmake lib/libgamification.dll.a lib/pkgconfig/gamification.pc
  runtime_dlls "$source_root" | sed 's|^|bin/|') | sort)" "$files"
check "the zip holds the public headers" test -f "$top/include/gamification/gamification.h"
# The files the zip ships load on Windows XP SP3: their imports against the allow list (which
# it lists on standard output; a function XP lacks is named on standard error).
quiet() { "$@" >/dev/null; }
check "no binary of the zip imports a function Windows XP lacks" \
  quiet "$source_root/tests/windows/check_imports.py" --allow "$source_root/tests/windows/xp_imports.txt" \
  --allow "$source_root/runtime/runtime_dlls.txt" \
  "$bin"/*.dll "$bin"/*.exe
check "the zip holds the docs" test -f "$top/doc/README.md"
check "the zip holds the example machine" diff -r "$source_root/examples/machine" "$top/examples/machine"
check "the zip holds the example events" cmp -s "$source_root/examples/events.jsonl" "$top/examples/events.jsonl"
# Every program runs as invoked and knows the Windows versions up to 11; every binary built here
# names its maker's copyright (the C++ runtime DLLs are the toolchain's, which carry none).
check "the zip's programs and the binaries built here carry their manifests and version resources" \
  quiet "$source_root/tests/windows/check_file_details.py" "$bin"/*.exe "$bin/gamification.dll" "$bin/$winpthread"
version_of() { "$source_root/tests/windows/pe_resources.py" --version "$1" | grep -E "^040904B0/$2=" | cut -d= -f2-; }
for file in gamification.dll gamification-host.exe gamification-inspect.exe; do
  check_equal "$file: its copyright line" "Copyright (C) 2026-2027 The gamification module maintainers" "$(version_of "$bin/$file" LegalCopyright)"
done
check_equal "$winpthread: a version above the toolchain's 1.0.0.0" "FILEVERSION=1.0.0.1" \
  "$("$source_root/tests/windows/pe_resources.py" --version "$bin/$winpthread" | grep '^FILEVERSION=')"
check_equal "$winpthread: says what it is" "POSIX WinThreads for Windows, rebuilt to load on Windows XP" \
  "$(version_of "$bin/$winpthread" FileDescription)"
check_equal "$winpthread: the toolchain's original name" "WinPthreadGC" \
  "$(version_of "$bin/$winpthread" OriginalFilename)"
check "the zip holds the licence at its top" cmp -s "$source_root/LICENSE" "$top/LICENSE"
check "the zip holds the third-party notices at its top" cmp -s "$source_root/THIRD-PARTY-NOTICES" "$top/THIRD-PARTY-NOTICES"
# The notices name the Debian packages the third-party files came from by version: the versions
# this machine built the zip with, so that an updated toolchain cannot ship without its notices.
while read -r package package_version; do
  installed=$(dpkg-query -W -f '${Version}' "$package" 2>/dev/null)
  check "THIRD-PARTY-NOTICES: $package $package_version is the version installed ($installed)" \
    bash -c '[[ $0 == "$1"* ]]' "$installed" "$package_version"
done < <(sed -nE 's/^From: +Debian package ([^ ]+) ([^ ():]+).*/\1 \2/p' "$top/THIRD-PARTY-NOTICES" | sort -u)
# Every DLL of the zip that is not the module is a third-party file: the notices name it.
for dll in "$bin"/*.dll; do
  [[ $(basename "$dll") == gamification.dll ]] && continue
  check "THIRD-PARTY-NOTICES names $(basename "$dll") in a Files: line" \
    bash -c 'grep "^Files: " "$0" | grep -qF "bin/$1"' "$top/THIRD-PARTY-NOTICES" "$(basename "$dll")"
done
for schema in capture compare error fingerprint setup-info smbios state version; do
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
  debug_file=$debug_unpacked/$name/bin/$file.debug
  if [[ -f $debug_file ]]; then
    check_match "$file.debug holds the debug information" '\.debug_info' "$(i686-w64-mingw32-objdump -h "$debug_file")"
  else
    fail "$file: no $file.debug in $name-debug.zip"
  fi
done
check_equal "the debug zip: one debug file per binary" "$(cd "$bin" && ls | sed 's/$/.debug/')" \
  "$(ls "$debug_unpacked/$name/bin")"
check_equal "no file names the source folder $source_root" "" \
  "$(grep -rlF -- "$source_root" "$unpacked" "$debug_unpacked")"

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

windows_path() { echo "Z:$(tr / '\\' <<<"$1")"; }
example_machine=$(windows_path "$top/examples/machine")
wine_run "$bin" ./gamification-host.exe --machine "$example_machine" info >/dev/null
check_equal "host --machine: refused by the product build" 1 "${PIPESTATUS[0]}"
check_equal "host --machine: says why, in one line, and what to use instead" \
  "gamification-host: --machine needs a module built with emulated machines; this build's gamification.dll knows only the real system; use gamification-inspect --machine DIR to replay a machine" \
  "$(tr -d '\r' <"$scratch/wine.err")"

# The product's module knows only the real system: the setting that points a build with
# emulation at a machine changes nothing, though it names a machine with an installation.
machine_info=$(GAMIFICATION_MACHINE=$example_machine wine_run "$bin" ./gamification-host.exe info)
check_equal "host info with GAMIFICATION_MACHINE: exit status 1, still no installation" 1 "${PIPESTATUS[0]}"
check_equal "host info with GAMIFICATION_MACHINE: the module's answers on the real system" "$info" "$machine_info"
check_equal "inspect fingerprint with GAMIFICATION_MACHINE: the real system's" "$fingerprint" \
  "$(GAMIFICATION_MACHINE=$example_machine wine_run "$bin" ./gamification-inspect.exe fingerprint)"

# The support tool replays machines: the example machine, a capture of Wine's system made by the
# zip's tool, and a capture made by the Linux tool, each answered as the Linux tool answers them.
linux_root=$scratch/linux-tools
mkdir -p "$linux_root"
linux_inspect=$linux_root/usr/bin/gamification-inspect
# Of whatever Debian revision the changelog gives.
tools_debs=("$dist/gamification-tools_${version}"-*_"$(dpkg --print-architecture).deb")
if [[ ${#tools_debs[@]} -ne 1 ]] || ! dpkg -x "${tools_debs[0]}" "$linux_root"; then
  fail "cannot unpack the Debian package gamification-tools"
fi
without_machine() { jq "del(.machine)${1:+ | $1}"; }
# Where the system holds no installation, the module makes a fresh random GUID each time it
# builds the state; these alone differ from run to run.
random_guids='walk(if type == "string" and test("^[0-9a-f]{8}(-[0-9a-f]{4}){3}-[0-9a-f]{12}$") then "RANDOM" else . end)'
# replayed_as_on_linux FOLDER WHAT [FILTER]: each document of the zip's tool on FOLDER, with its
# exit status, is the Linux tool's (both through the jq FILTER, if given).
replayed_as_on_linux() {
  local folder=$1 what=$2 filter=${3:-} command
  for command in setup-info state "fingerprint --explain"; do
    # shellcheck disable=SC2086
    local windows linux windows_status linux_status
    windows=$(wine_run "$bin" ./gamification-inspect.exe --machine "$(windows_path "$folder")" --json $command)
    windows_status=${PIPESTATUS[0]}
    # shellcheck disable=SC2086
    linux=$("$linux_inspect" --machine "$folder" --json $command 2>"$scratch/linux.err")
    linux_status=$?
    check_equal "$what, $command: the zip's tool exits as the Linux tool" "$linux_status" "$windows_status"
    check_equal "$what, $command: the zip's tool answers the Linux tool's document" \
      "$(without_machine "$filter" <<<"$linux")" "$(without_machine "$filter" <<<"$windows")"
    check_match "$what, $command: the zip's tool names the machine it replayed" '"emulated": true' \
      "$(jq .machine <<<"$windows")"
  done
}
replayed_as_on_linux "$top/examples/machine" "examples/machine"
check_equal "examples/machine: the installation is found" "true" \
  "$(wine_run "$bin" ./gamification-inspect.exe --machine "$example_machine" --json state | jq .installation.found)"

wine_capture=$scratch/wine-capture
wine_run "$bin" ./gamification-inspect.exe capture "$(windows_path "$wine_capture")" >/dev/null
check_equal "inspect capture of Wine's system: done" 0 "${PIPESTATUS[0]}"
replayed_as_on_linux "$wine_capture" "the capture of Wine's system" "$random_guids"
check_equal "the capture of Wine's system: no installation there" "false" \
  "$(wine_run "$bin" ./gamification-inspect.exe --machine "$(windows_path "$wine_capture")" --json state | jq .installation.found)"
check_equal "the capture of Wine's system: the live fingerprint" "$fingerprint" \
  "$(wine_run "$bin" ./gamification-inspect.exe --machine "$(windows_path "$wine_capture")" fingerprint)"

linux_capture=$scratch/linux-capture
check "the Linux tool captures the example machine" \
  quiet "$linux_inspect" --machine "$top/examples/machine" capture "$linux_capture"
replayed_as_on_linux "$linux_capture" "the Linux capture of the example machine"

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

# Last, as it changes the prefix: Wine's system with the example's installation on it, its keys
# written by Wine's 32-bit registry editor into the 32-bit view (without the Wow6432Node of the
# 64-bit path), its files on drive C. Captured by the zip's tool, it replays to the Linux tool's
# documents, GUIDs and all, and to the live system's setup information.
sed 's/\\Wow6432Node//' "$top/examples/machine/registry.reg" >"$scratch/installation.reg"
wine 'C:\windows\syswow64\regedit.exe' /S "$(windows_path "$scratch/installation.reg")" >/dev/null 2>&1
wineserver --wait
cp -r "$top/examples/machine/drives/c/." "$WINEPREFIX/drive_c/"
check_equal "Wine's system with the example's installation: found" "true" \
  "$(wine_run "$bin" ./gamification-inspect.exe --json state | jq .installation.found)"
installed_capture=$scratch/installed-capture
wine_run "$bin" ./gamification-inspect.exe capture "$(windows_path "$installed_capture")" >/dev/null
check_equal "inspect capture of Wine's system with the installation: done" 0 "${PIPESTATUS[0]}"
replayed_as_on_linux "$installed_capture" "the capture of Wine's system with the installation"
check_equal "the capture of Wine's system with the installation: the live setup information" \
  "$(wine_run "$bin" ./gamification-inspect.exe --json setup-info | without_machine)" \
  "$(wine_run "$bin" ./gamification-inspect.exe --machine "$(windows_path "$installed_capture")" --json setup-info |
     without_machine)"

finish windows_zip
