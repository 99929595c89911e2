#!/usr/bin/env bash
# Fails when a C++ file the repository tracks is not laid out as .clang-format says, as Debian
# 12's clang-format 14 reads it (another version may lay out some lines otherwise). Prints
# what it would change. To lay a file out: clang-format-14 -i FILE.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh format
mapfile -t files < <(git ls-files '*.cpp' '*.h')
if ! clang-format-14 --dry-run --Werror "${files[@]}"; then
    echo "check-format: the files above are not laid out as .clang-format says;" \
         "run clang-format-14 -i on them" >&2
    exit 1
fi
echo "check-format: ${#files[@]} files laid out as .clang-format says"
