# Sourced by the scripts that check the Windows files: `runtime_dlls ROOT [ORIGIN]` writes the
# runtime DLLs of runtime/runtime_dlls.txt under the source tree ROOT, one a line, all of them or
# those of ORIGIN alone ("compiler", "runtime/winpthread").
runtime_dlls() {
  awk -v origin="${2:-}" '!/^#/ && NF >= 4 { sub(/:$/, "", $4); if (origin == "" || $4 == origin) print $1 }' \
    "$1/runtime/runtime_dlls.txt"
}
