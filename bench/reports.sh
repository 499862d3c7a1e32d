#!/usr/bin/env bash
# Times every report of the catalogue over a data folder (bench/generate-year.sh fills one) for a
# month, a quarter and the whole year, through "kvadmin report", which reports the run's own time
# (the statements and the totals, without the program's start or the file written). Prints a table.
#   bench/reports.sh [BUILD_DIR] DIR [ACCOUNT] [ITEM] [SALESMAN]
set -euo pipefail
build=${1:-build}
dir=${2:?usage: bench/reports.sh [BUILD_DIR] DIR [ACCOUNT] [ITEM] [SALESMAN]}
account=${3:-12900007}
item=${4:-G000007}
salesman=${5:-01}
kv="$build/src/kvadmin"
periods=("month:2026-06-01:2026-06-30" "quarter:2026-04-01:2026-06-30" "year:2026-01-01:2026-12-31")
printf '%-10s %8s %8s %8s  %s\n' report month quarter year rows-of-the-year
"$kv" report --list --data "$dir" 2>/dev/null | while IFS=$'\t' read -r name title; do
  line=$(printf '%-10s' "$name")
  rows=""
  for p in "${periods[@]}"; do
    IFS=: read -r _ d1 d2 <<<"$p"
    out=$("$kv" report "$name" --DATE1 "$d1" --DATE2 "$d2" --ACCTNO1 "$account" --ITEMNO1 "$item" --ITEMNO2 "$item" \
          --SALRID "$salesman" --MACTNO1 12 --all --csv /dev/null --data "$dir" 2>&1 | grep -v XDG_RUNTIME) || true
    ms=$(sed -n 's/.* rows in \([0-9]*\) ms.*/\1/p' <<<"$out")
    rows=$(sed -n 's/^[^:]*: \([0-9]*\) rows.*/\1/p' <<<"$out")
    line+=$(printf ' %8s' "${ms:-err}")
  done
  printf '%s  %s\n' "$line" "${rows:-?}"
done
