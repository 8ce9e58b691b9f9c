#!/usr/bin/env bash
# The manual pages format without a single warning from man (groff underneath) and have the
# sections a reader looks for. $1 = the man/ directory.
set -u
export LC_ALL=C.UTF-8 MANWIDTH=80
failed=0
for page in "$1"/*.[1-9]; do
  warnings=$(man --warnings=w -E UTF-8 -l "$page" 2>&1 >/dev/null)
  if [ -n "$warnings" ]; then
    echo "FAIL $page: $warnings"
    failed=1
  fi
  for section in NAME SYNOPSIS DESCRIPTION OPTIONS FILES ENVIRONMENT "EXIT STATUS" EXAMPLES; do
    grep -q "^\.SH \"\?$section\"\?$" "$page" || { echo "FAIL $page: no $section section"; failed=1; }
  done
done
[ $failed -eq 0 ] && echo "manual pages: no warnings, every section there"
exit $failed
