#!/usr/bin/env bash
# Rewrites the golden files of the tool tests (the tests labelled "golden", in tests/inspect)
# from what the tools of a build answer, in the comparable form of tests/support/golden_output.cmake.
# A golden file is an expectation: review every change with git diff before committing it
# (docs/testing.md, "Golden files").
#
#   tests/inspect/regenerate_goldens.sh            # the linux preset
#   tests/inspect/regenerate_goldens.sh win32      # the same files from the Windows build, under Wine
set -euo pipefail
cd "$(dirname "$0")/../.."
preset="${1:-linux}"
cmake --build --preset "$preset" --parallel 4
GAMIFICATION_REGENERATE_GOLDENS=1 ctest --preset "$preset" -L golden -j4 --output-on-failure
git status --short -- tests/inspect
git diff --stat -- tests/inspect
