#!/usr/bin/env bash
# Fills a year the size of a busy trading firm's, for the report benchmarks: on top of the demo
# firm, 50,000 items, 5,000 customer accounts, 100,000 sales invoices of 10 lines (1,000,000 sales
# lines), 10,000 purchase invoices of 20 lines, 2,500 issue vouchers and 2,500 return vouchers of
# 10 lines, 15,000 receipts and 15,000 payments posted to the journal a day at a time; then the
# items' running quantities and the accounts' totals are set from the documents. SCALE divides
# every count (SCALE 10: a tenth of the year, for a quick look).
#   bench/generate-year.sh [BUILD_DIR] DIR [SCALE]
set -euo pipefail
build=${1:-build}
dir=${2:?usage: bench/generate-year.sh [BUILD_DIR] DIR [SCALE]}
scale=${3:-1}
if [[ -e "$dir/MAIN.FDB" ]]; then echo "generate-year: $dir already holds a firm" >&2; exit 1; fi
"$build/src/kvadmin" init "$dir" --year 2026 --admin-password 1 --demo >/dev/null
items=$((50000 / scale)); accounts=$((5000 / scale)); sales=$((100000 / scale)); purchases=$((10000 / scale))
vouchers=$((2500 / scale)); money=$((15000 / scale))
started=$(date +%s)
isql-fb -q -user SYSDBA "$dir/AC2026.FDB" <<SQL
SET TERM ^ ;
EXECUTE BLOCK AS
  DECLARE n INTEGER = 1;
BEGIN
  WHILE (n <= $items) DO BEGIN
    INSERT INTO STOCK (ITEMNO, DESCR, QUNITS, ARTNO, UCOST, UPRICE, UPRICEC, UPRICE2, MINSTOCK)
      VALUES ('G' || LPAD(:n, 6, '0'), 'صنف ' || :n, IIF(MOD(:n, 3) = 0, 12, 1), 'G' || MOD(:n, 20),
              1 + MOD(:n, 40), 2 + MOD(:n, 60), 2 + MOD(:n, 60), 1, MOD(:n, 7));
    n = n + 1;
  END
  n = 1;
  WHILE (n <= $accounts) DO BEGIN
    INSERT INTO ACCT (ACCTNO, ACCTNAME, ACCTTYPE, MACTNO, SALRID, CRLIMIT1, CRLIMIT2, NDATE, DR, CR)
      VALUES ('129' || LPAD(:n, 5, '0'), 'عميل ' || :n, '12', '12', LPAD(1 + MOD(:n, 3), 2, '0'), 30, 5000,
              DATEADD(MOD(:n, 360) DAY TO DATE '2026-01-01'), 0, 0);
    n = n + 1;
  END
END^

-- Sales: 10 lines an invoice, one invoice in three for cash.
EXECUTE BLOCK AS
  DECLARE i INTEGER = 1;
  DECLARE l INTEGER;
  DECLARE d DATE;
  DECLARE acct VARCHAR(9);
  DECLARE item INTEGER;
  DECLARE q INTEGER;
BEGIN
  WHILE (i <= $sales) DO BEGIN
    d = DATEADD(MOD(i, 360) DAY TO DATE '2026-01-01');
    acct = IIF(MOD(i, 3) = 0, '110001', '129' || LPAD(1 + MOD(i * 7, $accounts), 5, '0'));
    INSERT INTO TRANS3 (INVSEL, TRDATE, ACCTNO, CUSTNAME, TIRMS, SALRID, RVNO)
      VALUES (100 + :i, :d, :acct, 'زبون ' || :i, IIF(MOD(:i, 3) = 0, 0, 1), LPAD(1 + MOD(:i, 3), 2, '0'), 0);
    l = 1;
    WHILE (l <= 10) DO BEGIN
      item = 1 + MOD(i * 13 + l * 4099, $items);
      q = 1 + MOD(i + l, 5);
      INSERT INTO TRANS3D (INVSEL, LNO, TRDATE, ITEMNO, UINDEX, QTYSOLD, QSOLD, QTYRET, UPRICE, UCOST, SUBAMNT, DISVAL,
                           AMOUNT, VATPER, VATAMNT, ACCTNO, SALRID)
        VALUES (100 + :i, :l, :d, 'G' || LPAD(:item, 6, '0'), 2, :q, :q, 0, 2 + MOD(:item, 60), 1 + MOD(:item, 40),
                :q * (2 + MOD(:item, 60)), 0, :q * (2 + MOD(:item, 60)), 15, :q * (2 + MOD(:item, 60)) * 0.15, :acct,
                LPAD(1 + MOD(:i, 3), 2, '0'));
      l = l + 1;
    END
    i = i + 1;
  END
END^

-- Purchases: 20 lines an invoice from the demo's suppliers.
EXECUTE BLOCK AS
  DECLARE i INTEGER = 1;
  DECLARE l INTEGER;
  DECLARE d DATE;
  DECLARE item INTEGER;
BEGIN
  WHILE (i <= $purchases) DO BEGIN
    d = DATEADD(MOD(i, 360) DAY TO DATE '2026-01-01');
    INSERT INTO TRANS1 (INVIN, TRDATE, ACCTNO, REFNO, TIRMS) VALUES (1000 + :i, :d, '20000' || (1 + MOD(:i, 5)), 'R' || :i, 1);
    l = 1;
    WHILE (l <= 20) DO BEGIN
      item = 1 + MOD(i * 31 + l * 2053, $items);
      INSERT INTO TRANS1D (INVIN, LNO, TRDATE, ITEMNO, UINDEX, QTYIN, QIN, UCOST, ACCTNO)
        VALUES (1000 + :i, :l, :d, 'G' || LPAD(:item, 6, '0'), 2, 50, 50, 1 + MOD(:item, 40), '20000' || (1 + MOD(:i, 5)));
      l = l + 1;
    END
    i = i + 1;
  END
END^

-- Issue and return vouchers, 10 lines each.
EXECUTE BLOCK AS
  DECLARE i INTEGER = 1;
  DECLARE l INTEGER;
  DECLARE d DATE;
  DECLARE item INTEGER;
BEGIN
  WHILE (i <= $vouchers) DO BEGIN
    d = DATEADD(MOD(i * 3, 360) DAY TO DATE '2026-01-01');
    INSERT INTO TRANS2 (INVOUT, TRDATE, ACCTNO, ACCTNO2, TIRMS) VALUES (1000 + :i, :d, '610001', '130002', 1);
    INSERT INTO TRANS4 (INVRET, TRDATE, ACCTNO, INVSEL, TIRMS, CUSTNAME) VALUES (1000 + :i, :d, '129' || LPAD(1 + MOD(:i * 11, $accounts), 5, '0'), 100 + :i, 1, 'زبون');
    l = 1;
    WHILE (l <= 10) DO BEGIN
      item = 1 + MOD(i * 17 + l * 1031, $items);
      INSERT INTO TRANS2D (INVOUT, LNO, TRDATE, ITEMNO, UINDEX, QTYOUT, QOUT, UCOST, ACCTNO)
        VALUES (1000 + :i, :l, :d, 'G' || LPAD(:item, 6, '0'), 2, 2, 2, 1 + MOD(:item, 40), '610001');
      INSERT INTO TRANS4D (INVRET, LNO, TRDATE, ITEMNO, UINDEX, QTYRET, QRET, UPRICE, UCOST, SUBAMNT, AMOUNT, VATAMNT)
        VALUES (1000 + :i, :l, :d, 'G' || LPAD(:item, 6, '0'), 2, 1, 1, 2 + MOD(:item, 60), 1 + MOD(:item, 40),
                2 + MOD(:item, 60), 2 + MOD(:item, 60), (2 + MOD(:item, 60)) * 0.15);
      l = l + 1;
    END
    i = i + 1;
  END
END^

-- Receipts and payments, each day's posted as one journal voucher of its own.
EXECUTE BLOCK AS
  DECLARE i INTEGER = 1;
  DECLARE d DATE;
  DECLARE acct VARCHAR(9);
  DECLARE t INTEGER;
BEGIN
  WHILE (i <= $money) DO BEGIN
    d = DATEADD(MOD(i, 360) DAY TO DATE '2026-01-01');
    t = 1000 + MOD(i, 360) * 2;
    acct = '129' || LPAD(1 + MOD(i * 5, $accounts), 5, '0');
    INSERT INTO RECPT (RVNO, TRDATE, ACCTNO, ACCTNO2, CR, TIRMS, DESCR, SALRID, POSTED)
      VALUES (100 + :i, :d, :acct, '110001', 50 + MOD(:i, 500), 'نقدا', 'دفعة', LPAD(1 + MOD(:i, 3), 2, '0'), :t);
    INSERT INTO TRANS (TRNO, LNO, TRDATE, ACCTNO, DR, CR, DESC1, MNTH, LOCKED) VALUES (:t, 2 * :i, :d, '110001', 50 + MOD(:i, 500), 0, 'دفعة', 0, 'P');
    INSERT INTO TRANS (TRNO, LNO, TRDATE, ACCTNO, DR, CR, DESC1, SALRID, MNTH, LOCKED)
      VALUES (:t, 2 * :i + 1, :d, :acct, 0, 50 + MOD(:i, 500), 'دفعة', LPAD(1 + MOD(:i, 3), 2, '0'), 0, 'P');
    INSERT INTO PAID (PVNO, TRDATE, ACCTNO2, DR, TIRMS, DESC2, POSTED) VALUES (100 + :i, :d, '110001', 20 + MOD(:i, 300), 'نقدا', 'مصروفات', :t + 1);
    INSERT INTO PAIDD (PVNO, LNO, ACCTNO, DR, DESCR) VALUES (100 + :i, 1, '610001', 20 + MOD(:i, 300), 'مصروفات');
    INSERT INTO TRANS (TRNO, LNO, TRDATE, ACCTNO, DR, CR, DESC1, MNTH, LOCKED) VALUES (:t + 1, 2 * :i, :d, '610001', 20 + MOD(:i, 300), 0, 'مصروفات', 0, 'P');
    INSERT INTO TRANS (TRNO, LNO, TRDATE, ACCTNO, DR, CR, DESC1, MNTH, LOCKED) VALUES (:t + 1, 2 * :i + 1, :d, '110001', 0, 20 + MOD(:i, 300), 'مصروفات', 0, 'P');
    i = i + 1;
  END
END^
SET TERM ; ^
COMMIT;

-- The document headers' totals from their lines.
MERGE INTO TRANS3 h USING (SELECT INVSEL, SUM(AMOUNT) AS A, SUM(VATAMNT) AS V, CAST(SUM(QTYSOLD * UCOST) AS NUMERIC(18,2)) AS C
                           FROM TRANS3D GROUP BY INVSEL) s ON h.INVSEL = s.INVSEL
  WHEN MATCHED THEN UPDATE SET SUBAMNT = s.A, DISVAL = 0, AMOUNT = s.A, VTAX = s.V, INVTOT = s.A + s.V, TOTCOST = s.C, VATPER = 15;
MERGE INTO TRANS1 h USING (SELECT INVIN, CAST(SUM(QTYIN * UCOST) AS NUMERIC(18,2)) AS A FROM TRANS1D GROUP BY INVIN) s ON h.INVIN = s.INVIN
  WHEN MATCHED THEN UPDATE SET SUBAMNT = s.A, DISVAL = 0, AMOUNT = s.A, VTAX = CAST(s.A * 0.15 AS NUMERIC(18,2)), INVTOT = s.A + CAST(s.A * 0.15 AS NUMERIC(18,2));
MERGE INTO TRANS2 h USING (SELECT INVOUT, CAST(SUM(QTYOUT * UCOST) AS NUMERIC(18,2)) AS A FROM TRANS2D GROUP BY INVOUT) s ON h.INVOUT = s.INVOUT
  WHEN MATCHED THEN UPDATE SET SUBAMNT = s.A, DISVAL = 0, AMOUNT = s.A, INVTOT = s.A;
MERGE INTO TRANS4 h USING (SELECT INVRET, SUM(AMOUNT) AS A, SUM(VATAMNT) AS V FROM TRANS4D GROUP BY INVRET) s ON h.INVRET = s.INVRET
  WHEN MATCHED THEN UPDATE SET SUBAMNT = s.A, DISVAL = 0, AMOUNT = s.A, VTAX = s.V, INVTOT = s.A + s.V;
-- The items' running quantities and the accounts' totals from the documents.
MERGE INTO STOCK t USING (
  SELECT ITEMNO, SUM(QI) AS QI, SUM(QO) AS QO, SUM(QS) AS QS, SUM(QR) AS QR FROM (
    SELECT ITEMNO, QIN AS QI, 0 AS QO, 0 AS QS, 0 AS QR FROM TRANS1D UNION ALL
    SELECT ITEMNO, 0, QOUT, 0, 0 FROM TRANS2D UNION ALL SELECT ITEMNO, 0, 0, QSOLD, 0 FROM TRANS3D UNION ALL
    SELECT ITEMNO, 0, 0, 0, QRET FROM TRANS4D) GROUP BY ITEMNO) s ON t.ITEMNO = s.ITEMNO
  WHEN MATCHED THEN UPDATE SET QTYIN = s.QI, QTYOUT = s.QO, QTYSOLD = s.QS, QTYRET = s.QR, ONHAND = s.QI - s.QO - s.QS + s.QR;
MERGE INTO ACCT a USING (
  SELECT ACCTNO, SUM(D) AS D, SUM(C) AS C FROM (
    SELECT ACCTNO, INVTOT AS D, 0 AS C FROM TRANS3 UNION ALL SELECT ACCTNO, AMOUNT, 0 FROM TRANS2 UNION ALL
    SELECT ACCTNO, 0, INVTOT FROM TRANS1 UNION ALL SELECT ACCTNO, 0, INVTOT FROM TRANS4 UNION ALL
    SELECT ACCTNO, DR, CR FROM NOTICE UNION ALL SELECT ACCTNO, DR, CR FROM TRANS) GROUP BY ACCTNO) s ON a.ACCTNO = s.ACCTNO
  WHEN MATCHED THEN UPDATE SET DR = s.D, CR = s.C;
COMMIT;
SQL
echo "generate-year: $dir filled in $(( $(date +%s) - started )) s (scale 1/$scale)" >&2
