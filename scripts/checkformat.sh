#!/usr/bin/env bash
# Fails on a C++ source that clang-format would change or that has a line
# over 120 characters. Run by ctest as the test "format".
set -euo pipefail
cd "$(dirname "$0")/.."
mapfile -t files < <(find app archive compute data import link office platform poll reports stats tests tools views \
    -name '*.cpp' -o -name '*.h' 2>/dev/null | sort)
status=0
if ! clang-format --style=file --dry-run --Werror "${files[@]}"; then
    echo "Not formatted: run  clang-format -i  on the files above." >&2
    status=1
fi
if ! perl -CSD -ne 'chomp; if (length($_) > 120) { print "$ARGV:$.: line over 120 characters\n"; $bad = 1 }
    close ARGV if eof; END { exit($bad ? 1 : 0) }' "${files[@]}"; then status=1; fi
exit $status
