#!/usr/bin/env bash
# Times "kvadmin post" of one day of N generated receipts (default 2,000) and of N/4 payments of
# four lines each, and "kvadmin unpost" of the receipts' journal voucher, in a fresh demo folder on
# the embedded engine (and, with SERVER and FOLDER, through a running server: for instance
# scripts/fbserver.sh start DIR PORT, then 127.0.0.1/PORT DIR/data, with ISC_USER=SYSDBA and
# ISC_PASSWORD from DIR/sysdba.password).
#   bench/post-day.sh [BUILD_DIR] [N] [SERVER FOLDER]
set -euo pipefail
build=${1:-build}
n=${2:-2000}
server=${3:-}
folder=${4:-}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
data="$work/data"
db=(--data "$data")
if [[ -n "$server" ]]; then
  data="$folder/post$$"
  mkdir -p "$data"
  "$build/src/kvadmin" init "$data" --year 2026 --admin-password 1 --demo --server "$server" >"$work/AcDb.txt"
  db=(--data "$data" --server "$server")
else
  "$build/src/kvadmin" init "$data" --year 2026 --admin-password 1 --demo >/dev/null
fi
python3 - "$work" "$n" <<'PY'
import sys
work, n = sys.argv[1], int(sys.argv[2])
customers = [f"1200{k:02d}" for k in (2, 3, 4, 13, 14, 15, 16, 17, 18, 19, 20)]
with open(f"{work}/receipts.csv", "w", encoding="utf-8") as f:
    f.write("DOC,TRDATE,ACCTNO,CR,DESCR\n")
    for i in range(n):
        f.write(f"R{i},2026-06-30,{customers[i % len(customers)]},{10 + i % 500}.{i % 100:02d},دفعة {i}\n")
with open(f"{work}/payments.csv", "w", encoding="utf-8") as f:
    f.write("DOC,TRDATE,DESC2,ACCTNO,DR,DESCR\n")
    for i in range(n // 4):
        for k in range(4):
            acct = "610001" if k % 2 == 0 else f"2000{k + 1:02d}"
            f.write(f"P{i},2026-06-30,مصروفات {i},{acct},{5 + k}.{i % 100:02d},سطر {k}\n")
PY
kv() { "$build/src/kvadmin" "$@" "${db[@]}"; }
kv import documents receipt "$work/receipts.csv" >/dev/null 2>&1
kv import documents payment "$work/payments.csv" >/dev/null 2>&1
timed() {
  local s e out
  s=$(date +%s%N)
  out=$(kv "$@" 2>/dev/null)
  e=$(date +%s%N)
  echo "$* : $(( (e - s) / 1000000 )) ms  ($out)" >&2
  echo "$out"
}
posted=$(timed post receipts --date 2026-06-30)
timed post payments --date 2026-06-30 >/dev/null
number=$(sed -n 's/.*journal voucher \([0-9]*\).*/\1/p' <<<"$posted")
timed unpost "$number" >/dev/null
