#!/usr/bin/env bash
# The Debian packages of scripts/package, installed into a scratch root with dpkg -x: what lands
# where, what they declare, that the shipped binaries are stripped and the -dbg package holds
# their debug files by build id, that `cmake --install` installs the same bytes, and that the
# installed programs, run outside the build tree without LD_LIBRARY_PATH, answer on the example
# machine what the build tree's programs answer.
#
#   debian_packages.sh SOURCE_ROOT DIST LINUX_BUILD
set -uo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/checks.sh"

if [[ $# -ne 3 ]]; then
  echo "usage: debian_packages.sh SOURCE_ROOT DIST LINUX_BUILD" >&2
  exit 2
fi
source_root=$(realpath "$1")
dist=$(realpath "$2")
build=$(realpath "$3")
version=$(project_version "$source_root")
arch=$(dpkg --print-architecture)
triplet=$(dpkg-architecture -qDEB_HOST_MULTIARCH 2>/dev/null)
lib=usr/lib/$triplet
plugins=$lib/gamification

scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
root=$scratch/root
debug_root=$scratch/debug-root
mkdir -p "$root" "$debug_root"

# The Debian revision, from the changelog's last entry.
revision=$(sed -nE '1s/^gamification \([0-9.]+-([0-9]+)\) .*/\1/p' "$source_root/cmake/install/debian/changelog")
deb() { echo "$dist/${1}_$version-${revision}_$arch.deb"; }

# What each package holds, its folders left out; the tools' docs are checked by name below.
declare -A expected=(
  [libgamification]="./$plugins/libgamification.so"
  [gamification-stand-ins]="./$plugins/libevent_manager_zorbel.so
./$plugins/libvtxProperty.so
./usr/libexec/gamification/provo"
  [gamification-tools]="./usr/bin/gamification-host
./usr/bin/gamification-inspect
./usr/share/bash-completion/completions/gamification-host
./usr/share/bash-completion/completions/gamification-inspect
./usr/share/man/man1/gamification-host.1.gz
./usr/share/man/man1/gamification-inspect.1.gz"
)
summaries=()
for package in libgamification gamification-stand-ins gamification-tools libgamification-dev gamification-dbg; do
  file=$(deb "$package")
  if [[ ! -f $file ]]; then
    fail "$package: no package $file"
    continue
  fi
  check_equal "$package: its name in the control file" "$package" "$(dpkg-deb -f "$file" Package)"
  if [[ $package == gamification-dbg ]]; then
    dpkg -x "$file" "$debug_root"
  else
    dpkg -x "$file" "$root"
  fi
  if [[ -n ${expected[$package]:-} ]]; then
    files=$(dpkg-deb -c "$file" | awk '$1 !~ /^d/ {print $6}' | grep -v '^\./usr/share/doc/' | sort)
    check_equal "$package: its files" "${expected[$package]}" "$files"
  fi
  # Its docs folder is named after it and holds the DEP-5 copyright file and the changelog;
  # the notices go with every package of binaries or their debug files.
  doc_files=$(dpkg-deb -c "$file" | awk '$1 !~ /^d/ {print $6}' | sed -nE "s|^\./usr/share/doc/$package/||p" | sort)
  notices=THIRD-PARTY-NOTICES$'\n'
  [[ $package == libgamification-dev ]] && notices=
  [[ $package == gamification-tools ]] || check_equal "$package: its docs folder" \
    "${notices}changelog.Debian.gz"$'\n'copyright "$doc_files"
  check_match "$package: a summary line of its own" "^$package " \
    "$package $(dpkg-deb -f "$file" Description | head -n 1)"
  summaries+=("$(dpkg-deb -f "$file" Description | head -n 1)")
  check_equal "$package: no maintainer scripts (no ldconfig: nothing of it is public)" "" \
    "$(dpkg-deb -I "$file" | grep -oE '^ +[0-9]+ bytes, +[0-9]+ lines +[^ ]+ +(postinst|postrm|preinst|prerm|triggers)' )"
done
check_equal "every package has its own summary" 5 "$(printf '%s\n' "${summaries[@]}" | sort -u | wc -l)"
doc=$root/usr/share/doc/gamification-tools
check_match "the copyright file is DEP-5" '^Format: https://www\.debian\.org/doc/packaging-manuals/copyright-format/1\.0/$' \
  "$(head -n 1 "$doc/copyright")"
check_match "the copyright file names the licence of LICENSE" '^License: Expat$' "$(<"$doc/copyright")"
check "the notices are the tree's THIRD-PARTY-NOTICES" cmp "$source_root/THIRD-PARTY-NOTICES" "$doc/THIRD-PARTY-NOTICES"
check_match "the changelog's last entry is of this version" "^gamification \\($version-$revision\\) " \
  "$(gzip -dc "$doc/changelog.Debian.gz" | head -n 1)"
# Nothing lies where the loader searches by default, so that no program or test of this machine
# finds the packages' libraries in place of its own.
public=$(cd "$root" && find lib usr/lib "$lib" -maxdepth 1 -type f 2>/dev/null; find "$root/etc" -path '*ld.so*' 2>/dev/null)
check_equal "no file in the loader's default folders" "" "$public"
check_match "the tools find their plugins by RUNPATH" "RUNPATH.*\[\\\$ORIGIN/\.\./lib/$triplet/gamification\]" \
  "$(readelf -d "$root/usr/bin/gamification-host")"
check_match "the CMake package names the plugin folder" "}/${plugins#usr/}/libgamification\.so" \
  "$(cat "$root/$lib/cmake/gamification/gamificationConfig.cmake")"
check "SHA256SUMS of dist/ matches the files" bash -c "cd '$dist' && sha256sum --quiet -c SHA256SUMS"

# Depends: the run-time libraries by shlibdeps, the packages' own links by version.
depends_runtime=$(dpkg-deb -f "$(deb libgamification)" Depends)
check_match "libgamification depends on ICU" '(^|, )libicu[0-9]+ ' "$depends_runtime"
check_match "libgamification depends on the stand-ins of its version" \
  "(^|, )gamification-stand-ins \\(= $version-$revision\\)" "$depends_runtime"
depends_tools=$(dpkg-deb -f "$(deb gamification-tools)" Depends)
check_match "gamification-tools depends on the module of its version" "(^|, )libgamification \\(= $version-$revision\\)" "$depends_tools"
check_match "gamification-tools depends on ICU (the support tool links it)" '(^|, )libicu[0-9]+ ' "$depends_tools"
check_equal "gamification-dbg depends on nothing: each binary finds its debug file by build id" "" \
  "$(dpkg-deb -f "$(deb gamification-dbg)" Depends)"
check_match "libgamification-dev depends on the module of its version" "(^|, )libgamification \\(= $version-$revision\\)" \
  "$(dpkg-deb -f "$(deb libgamification-dev)" Depends)"
check "the tools' docs are installed" test -f "$root/usr/share/doc/gamification-tools/README.md"
for schema in capture error fingerprint setup-info smbios state version compare; do
  check "the schema of the support tool's $schema document is installed" \
    cmp "$source_root/docs/schemas/$schema.schema.json" "$root/usr/share/doc/gamification-tools/schemas/$schema.schema.json"
done

# Stripped binaries, each with a debug link and its debug file in the -dbg package by build id.
binaries=("$plugins/libgamification.so" "$plugins/libevent_manager_zorbel.so" "$plugins/libvtxProperty.so"
          usr/libexec/gamification/provo usr/bin/gamification-host usr/bin/gamification-inspect)
for binary in "${binaries[@]}"; do
  [[ -f $root/$binary ]] || continue
  sections=$(readelf -S -W "$root/$binary")
  check "$binary: stripped of its debug information" bash -c "! grep -q '\.debug_info' <<<\"\$0\"" "$sections"
  check_match "$binary: has a debug link" '\.gnu_debuglink' "$sections"
  id=$(readelf -n "$root/$binary" | sed -nE 's/.*Build ID: ([0-9a-f]+).*/\1/p')
  if [[ -z $id ]]; then
    fail "$binary: no build id"
    continue
  fi
  debug_file=$debug_root/usr/lib/debug/.build-id/${id:0:2}/${id:2}.debug
  if [[ -f $debug_file ]]; then
    check_match "$binary: its debug file holds the debug information" '\.debug_info' \
      "$(readelf -S -W "$debug_file" 2>/dev/null)"
  else
    fail "$binary: no debug file /usr/lib/debug/.build-id/${id:0:2}/${id:2}.debug in gamification-dbg"
  fi
done
check_equal "gamification-dbg: one debug file per shipped binary" "${#binaries[@]}" \
  "$(find "$debug_root/usr/lib/debug/.build-id" -name '*.debug' | wc -l)"

# No path of the build's folders in anything shipped.
leaks=$(grep -rlF -- "$source_root" "$root" "$debug_root")
check_equal "no file names the source folder $source_root" "" "$leaks"

# cmake --install into another prefix: the same files, byte for byte, as all packages together.
prefix=$scratch/prefix
if cmake --install "$build" --prefix "$prefix" >"$scratch/install.log" 2>&1; then
  packaged=$( (cd "$root/usr" && find . -type f; cd "$debug_root/usr" && find . -type f) | sort)
  installed=$(cd "$prefix" && find . -type f | sort)
  check_equal "cmake --install: the packages' files" "$packaged" "$installed"
  while read -r file; do
    if [[ -f $root/usr/$file ]]; then packaged_file=$root/usr/$file; else packaged_file=$debug_root/usr/$file; fi
    [[ -f $prefix/$file ]] && check "cmake --install: $file as packaged" cmp -s "$packaged_file" "$prefix/$file"
  done <<<"$packaged"
else
  fail "cmake --install $build --prefix $prefix: $(cat "$scratch/install.log")"
fi

# The programs on the example machine, from a folder of neither tree, with a bare environment:
# the installed ones must find the module and its siblings through their RPATHs alone.
machine=$scratch/machine
cp -r "$source_root/examples/machine" "$machine"
cp "$source_root/examples/events.jsonl" "$scratch/events.jsonl"
work=$scratch/work
mkdir -p "$work"
bare_run() { (cd "$work" && env -i PATH=/usr/bin:/bin LC_ALL=C.UTF-8 "$@"); }

installed_module="$root/usr/bin/../lib/$triplet/gamification/libgamification.so"
build_module="$build/bin/libgamification.so"
runs=(
  "gamification-host info"
  "gamification-host translate $scratch/events.jsonl"
  "gamification-host translate --hits-only $scratch/events.jsonl"
  "gamification-inspect setup-info"
  "gamification-inspect fingerprint --explain"
  "gamification-inspect --json state"
)
for run in "${runs[@]}"; do
  read -r program arguments <<<"$run"
  # shellcheck disable=SC2086  # the arguments hold no spaces but the ones between them
  build_out=$(bare_run "$build/bin/$program" --machine "$machine" $arguments 2>"$scratch/build.err")
  build_status=$?
  # shellcheck disable=SC2086
  installed_out=$(bare_run "$root/usr/bin/$program" --machine "$machine" $arguments 2>"$scratch/installed.err")
  installed_status=$?
  check_equal "$run: the exit status of the build tree's program" "$build_status" "$installed_status"
  check "$run: the installed program answers" test -n "$installed_out"
  check_equal "$run: the build tree's answer, but for the module's path" \
    "${build_out//$build_module/MODULE}" "${installed_out//$installed_module/MODULE}"
  check_equal "$run: the same messages" "$(<"$scratch/build.err")" "$(<"$scratch/installed.err")"
done
check_match "the installed host loads the installed module" "^module file +$installed_module\$" \
  "$(bare_run "$root/usr/bin/gamification-host" --machine "$machine" info)"

# Every library of ours the installed host maps comes from the scratch root.
loads=$(bare_run env LD_DEBUG=files "$root/usr/bin/gamification-host" --machine "$machine" translate \
        "$scratch/events.jsonl" 2>&1 >/dev/null |
        sed -nE 's/.*calling init: (.*(libgamification|libevent_manager_zorbel|libvtxProperty)\.so)$/\1/p' | sort -u)
for library in libgamification libevent_manager_zorbel libvtxProperty; do
  check_match "translate loads $library.so from the scratch root" "^$root/.*/$library\\.so\$" "$loads"
done
check_equal "translate loads nothing of ours from elsewhere" "" "$(grep -v "^$root/" <<<"$loads")"

# Debian's policy checker: no error, no warning, and every other tag it names (I:, X: for
# experimental, P: pedantic) mended or listed with its reason in lintian-overrides.txt.
if command -v lintian >/dev/null; then
  # Only an informational tag may be overridden: an error or a warning is always mended.
  overrides=$(grep -E '^[IXP]: ' "$source_root/cmake/install/debian/lintian-overrides.txt")
  for package in libgamification gamification-stand-ins gamification-tools libgamification-dev gamification-dbg; do
    [[ -f $(deb "$package") ]] || continue
    said=$(lintian --pedantic -I -E --tag-display-limit 0 "$(deb "$package")" 2>&1 |
           grep -E '^[EWIXP]: ' | sort -u)
    unexplained=$(grep -vxF -f <(printf '%s\n' "$overrides") <<<"$said" | grep -v '^$')
    check_equal "$package: lintian --pedantic says nothing not in lintian-overrides.txt" "" "$unexplained"
  done
else
  fail "lintian is not installed; run scripts/setup"
fi

finish debian_packages
