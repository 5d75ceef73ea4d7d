#!/usr/bin/env bash
# Fails when a tracked .h/.cpp differs from what the repository's .clang-format
# makes of it. Fix with: git ls-files -z '*.h' '*.cpp' | xargs -0 clang-format -i
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."
git ls-files -z '*.h' '*.cpp' | xargs -0 -r clang-format --dry-run -Werror
