#!/usr/bin/env bash
# Checks every C++ file of the project (tracked, or new and not ignored) against the checked-in
# .clang-format with Debian's clang-format 14, and lists the files that differ. Part of
# `make test`; `clang-format-14 -i FILE` formats a listed file.
set -euo pipefail
cd "$(dirname "$0")/.."

if ! command -v clang-format-14 >/dev/null; then
  echo "FAIL: clang-format-14 is not installed (scripts/install-deps.sh installs it)" >&2
  exit 1
fi

files=()
while IFS= read -r -d '' file; do
  # A file deleted in the work tree but not yet in git's index is not there to check.
  [ -f "$file" ] && files+=("$file")
done < <(git -c safe.directory="$PWD" ls-files -z --cached --others --exclude-standard -- '*.cpp' '*.h')
if [ ${#files[@]} -eq 0 ]; then
  echo "FAIL: no C++ files found; run this in a git checkout of the project" >&2
  exit 1
fi

# One clang-format for all files; it names each place that differs as FILE:LINE:COLUMN: error.
report=$(clang-format-14 --dry-run --Werror "${files[@]}" 2>&1) && status=0 || status=$?
differing=$(grep -o '^[^:]*:[0-9]*:[0-9]*: error' <<<"$report" | cut -d: -f1 | sort -u || true)
if [ -n "$differing" ]; then
  echo "FAIL: $(wc -l <<<"$differing") of ${#files[@]} C++ files differ from .clang-format:" >&2
  echo "$differing" >&2
  exit 1
fi
if [ "$status" -ne 0 ]; then
  echo "FAIL: clang-format-14 failed:" >&2
  echo "$report" >&2
  exit 1
fi
echo "all ${#files[@]} C++ files follow .clang-format"
