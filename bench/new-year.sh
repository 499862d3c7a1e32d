#!/usr/bin/env bash
# Opens the year after a generated one (bench/generate-year.sh) whose last two days hold receipts
# and payments saved but never posted: "kvadmin new-year" must refuse and list them, changing
# nothing; "new-year --post-pending" posts them and opens the year (timed). Then every account's
# opening notice in the new year is compared with its balance summed in SQL over the old year's
# documents (each receipt and payment counted itself, posted or not; a journal voucher only when
# it posted none of them), and a sample of accounts with the closing balance of their
# comprehensive statement ("kvadmin report TAcRep0F" over the year). Exit status 1 on a difference.
#   bench/new-year.sh [BUILD_DIR] [SCALE] [UNPOSTED]
set -euo pipefail
build=${1:-build}
scale=${2:-10}
unposted=${3:-200}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
dir="$work/data"
bench/generate-year.sh "$build" "$dir" "$scale"
accounts=$((5000 / scale))
isql-fb -q -user SYSDBA "$dir/AC2026.FDB" <<SQL
SET TERM ^ ;
EXECUTE BLOCK AS
  DECLARE i INTEGER = 1;
BEGIN
  WHILE (i <= $unposted) DO BEGIN
    INSERT INTO RECPT (RVNO, TRDATE, ACCTNO, ACCTNO2, CR, TIRMS, DESCR, DESC2, POSTED)
      VALUES (900000 + :i, IIF(MOD(:i, 2) = 0, DATE '2026-12-30', DATE '2026-12-31'), '129' || LPAD(1 + MOD(:i * 7, $accounts), 5, '0'),
              '110001', 100 + MOD(:i, 900) + 0.5, 'نقدا', 'دفعة', 'نقدية', 0);
    INSERT INTO PAID (PVNO, TRDATE, ACCTNO2, DR, TIRMS, DESC2, POSTED) VALUES (900000 + :i, DATE '2026-12-31', '110001', 30 + MOD(:i, 70), 'نقدا', 'مصروفات', 0);
    INSERT INTO PAIDD (PVNO, LNO, ACCTNO, DR, DESCR) VALUES (900000 + :i, 1, IIF(MOD(:i, 3) = 0, '200001', '610001'), 30 + MOD(:i, 70), 'مصروفات');
    i = i + 1;
  END
END^
SET TERM ; ^
COMMIT;
SQL
kv() { "$build/src/kvadmin" "$@" --data "$dir"; }
# What every account's balance is by the old year's documents, before anything is posted.
balances() {
  isql-fb -q -user SYSDBA "$1" <<SQL | awk 'NF == 2 { print $1, $2 }' | sort
SET HEADING OFF;
SELECT TRIM(A), CAST(SUM(N) AS NUMERIC(18,2)) FROM ($2) WHERE A IS NOT NULL GROUP BY TRIM(A) HAVING SUM(N) <> 0;
SQL
}
by_documents="SELECT ACCTNO AS A, COALESCE(INVTOT, 0) AS N FROM TRANS3
  UNION ALL SELECT ACCTNO, COALESCE(AMOUNT, 0) FROM TRANS2 UNION ALL SELECT ACCTNO, -COALESCE(INVTOT, 0) FROM TRANS1
  UNION ALL SELECT ACCTNO, -COALESCE(INVTOT, 0) FROM TRANS4 UNION ALL SELECT ACCTNO, COALESCE(DR, 0) - COALESCE(CR, 0) FROM NOTICE
  UNION ALL SELECT ACCTNO, -CR FROM RECPT WHERE CR > 0 UNION ALL SELECT ACCTNO2, CR FROM RECPT WHERE CR > 0
  UNION ALL SELECT D.ACCTNO, D.DR FROM PAIDD D JOIN PAID P ON P.PVNO = D.PVNO WHERE P.DR > 0
  UNION ALL SELECT ACCTNO2, -DR FROM PAID WHERE DR > 0
  UNION ALL SELECT T.ACCTNO, COALESCE(T.DR, 0) - COALESCE(T.CR, 0) FROM TRANS T
    WHERE NOT EXISTS (SELECT 1 FROM RECPT R WHERE R.POSTED = T.TRNO) AND NOT EXISTS (SELECT 1 FROM PAID P WHERE P.POSTED = T.TRNO)"
balances "$dir/AC2026.FDB" "$by_documents" >"$work/documents.txt"

status=0
if kv new-year >"$work/refused.out" 2>"$work/refused.err"; then
  echo "new-year: opened over unposted receipts and payments" >&2
  status=1
else
  echo "new-year without --post-pending: refused, listing $(grep -c '^  \(receipt\|payment\) ' "$work/refused.err") vouchers" >&2
fi
[[ -e "$dir/AC2027.FDB" ]] && { echo "new-year: the refused run left AC2027.FDB" >&2; status=1; }
s=$(date +%s%N)
kv new-year --post-pending >&2
e=$(date +%s%N)
echo "new-year --post-pending: $(( (e - s) / 1000000 )) ms" >&2

balances "$dir/AC2027.FDB" "SELECT ACCTNO AS A, DR - CR AS N FROM NOTICE" >"$work/opening.txt"
if diff "$work/documents.txt" "$work/opening.txt" >"$work/diff.txt"; then
  echo "every account's opening equals its balance by the documents: $(wc -l <"$work/opening.txt") accounts not at zero" >&2
else
  echo "opening balances differing from the documents:" >&2
  head -20 "$work/diff.txt" >&2
  status=1
fi
# A sample of statements: the customers with receipts left unposted, and a few others.
sample=$(for i in 1 2 3 4 5 6 7 8 9 10; do printf '129%05d\n' $((1 + (i * 7) % accounts)); done
         for i in 11 222 333; do printf '129%05d\n' $((1 + i % accounts)); done; echo 200001)
for a in $sample; do
  if ! kv report TAcRep0F --ACCTNO1 "$a" --DATE1 2026-01-01 --DATE2 2026-12-31 --year 2026 --csv "$work/s.csv" >/dev/null 2>"$work/s.err"; then
    echo "  $a: no statement: $(head -1 "$work/s.err")" >&2
    status=1
    continue
  fi
  closing=$(python3 - "$work/s.csv" <<'PY'
import csv, sys
from decimal import Decimal
rows = list(csv.DictReader(open(sys.argv[1], encoding="utf-8")))
print(sum((Decimal(r["DR"] or 0) - Decimal(r["CR"] or 0)) for r in rows))
PY
)
  opening=$(awk -v a="$a" '$1 == a { print $2 }' "$work/opening.txt")
  if python3 -c "import sys; from decimal import Decimal as D; sys.exit(0 if D('$closing') == D('${opening:-0}') else 1)"; then
    echo "  $a: statement closes at $closing, opens 2027 at ${opening:-0}" >&2
  else
    echo "  $a: statement closes at $closing, but opens 2027 at ${opening:-0}" >&2
    status=1
  fi
done
exit $status
