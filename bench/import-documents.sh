#!/usr/bin/env bash
# Times "kvadmin import documents purchase" of N generated purchase lines (default 10,000), 20 lines
# a document, into a fresh demo folder on the embedded engine (and, with SERVER and FOLDER, through a
# running server: for instance scripts/fbserver.sh start DIR PORT, then 127.0.0.1/PORT DIR/data, with
# ISC_USER=SYSDBA and ISC_PASSWORD from DIR/sysdba.password).
#   bench/import-documents.sh [BUILD_DIR] [N] [SERVER FOLDER]
set -euo pipefail
build=${1:-build}
n=${2:-10000}
server=${3:-}
folder=${4:-}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
data="$work/data"
db=(--data "$data")
if [[ -n "$server" ]]; then
  data="$folder/import$$"
  mkdir -p "$data"
  "$build/src/kvadmin" init "$data" --year 2026 --admin-password 1 --demo --server "$server" >"$work/AcDb.txt"
  db=(--data "$data" --server "$server")
else
  "$build/src/kvadmin" init "$data" --year 2026 --admin-password 1 --demo >/dev/null
fi
python3 - "$work/purchases.csv" "$n" <<'PY'
import sys
path, n = sys.argv[1], int(sys.argv[2])
items = [f"{g}{k:03d}" for g in range(10, 16) for k in range(1, 37)]
with open(path, "w", encoding="utf-8") as f:
    f.write("DOC,TRDATE,ACCTNO,XRATE,FRGHT,ITEMNO,UINDEX,QTYIN,UCOST\n")
    for i in range(n):
        doc = i // 20
        head = f"D{doc},2026-12-31,2000{doc % 6 + 1:02d},1,{doc % 7}" if i % 20 == 0 else f"D{doc},,,,"
        f.write(f"{head},{items[i % len(items)]},{1 + i % 2},{1 + i % 5},{(i % 90) + 2}.25\n")
PY
# The demo's sales run up to today: let the file's documents be dated after them.
timed=()
[[ -x /usr/bin/time ]] && timed=(/usr/bin/time -f "%M" -o "$work/rss")
s=$(date +%s%N)
"${timed[@]}" "$build/src/kvadmin" import documents purchase "$work/purchases.csv" "${db[@]}" >/dev/null
e=$(date +%s%N)
rss=""
[[ -s "$work/rss" ]] && rss=", peak memory $(( $(tail -1 "$work/rss") / 1024 )) MB"
echo "import of $n purchase lines ($((n / 20)) documents): $(( (e - s) / 1000000 )) ms$rss"
