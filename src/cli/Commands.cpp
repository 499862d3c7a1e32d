/*
 * Describes every kvadmin command in one table and drives the program from it. Each entry carries
 * the command's name, synopsis, one-line summary, details, its own options, whether the shared
 * database options apply, and the function that runs it. The general help, one command's help and
 * the troff manual page are all printed from this table, so an entry added to it shows in all
 * three. run() finds the command by the first argument, merges the database options into its
 * specs, parses the rest and calls its function. It turns every caught error into one line on the
 * error stream and an exit status.
 */
#include "cli/Commands.h"
#include "cli/Terminal.h"
#include <QFileDevice>
#include <algorithm>

namespace kv::cli {

// The table is built on the first call and kept for the program's life; every caller gets the same
// vector by reference. The order of the entries is the order the help and the manual page list
// them in.
const std::vector<Command>& commands() {
    // Each entry lists, in order: name, synopsis, summary, details, the command's own options
    // (long name, value placeholder, help; an empty placeholder prints the option without a
    // value), the flag for the shared database options, and the handler. init alone has that flag
    // false, so neither its usage line nor its parsing gets the shared options. That is why it
    // declares --year and --server itself. server takes --data from the shared options, as its
    // flag is true.
    static const std::vector<Command> list{
        {QStringLiteral("init"), QStringLiteral("DIR --year YEAR [--admin-password P] [--demo] [--server HOST [--db-user NAME] [--db-password P] [--login-file FILE]]"),
         QStringLiteral("create a firm's data folder: MAIN.FDB, AC.FDB and AC<YEAR>.FDB"),
         QStringLiteral(
             "Creates the system database MAIN.FDB, the year template AC.FDB and the first year\n"
             "database AC<YEAR>.FDB in DIR, with the firm and branch rows, the year and the\n"
             "administrator \"<المشرف>\" holding every right. Refuses, changing nothing, when any of\n"
             "the three files exists. Prints the four lines of AcDb.txt that point at the folder.\n"
             "Without --admin-password the password is asked for on the terminal (not echoed);\n"
             "when stdin is not a terminal the option is required.\n"
             "With --server the databases belong to a database user of the firm's own (default\n"
             "KV_ and the folder's name), made first with the server administrator's login from\n"
             "ISC_USER and ISC_PASSWORD (asked for on a terminal); that login is needed for this\n"
             "step only. The user may create databases (the next years) and nothing else. Its\n"
             "password is --db-password, else generated and shown once on stderr, or written to\n"
             "--login-file, readable by its owner alone: the workstations' AcDbUser.txt."),
         {{QStringLiteral("year"), QStringLiteral("YEAR"), QStringLiteral("first fiscal year, Gregorian (2026) or Hijri (1447)")},
          {QStringLiteral("admin-password"), QStringLiteral("P"), QStringLiteral("password of \"<المشرف>\", 1 to 64 characters")},
          {QStringLiteral("demo"), QString(), QStringLiteral("fill a demo firm with an operator")},
          {QStringLiteral("server"), QStringLiteral("HOST"),
           QStringLiteral("create the files through this server (host or host/port); DIR is then the path on the server")},
          {QStringLiteral("db-user"), QStringLiteral("NAME"), QStringLiteral("with --server: the firm's database user (default KV_<folder>)")},
          {QStringLiteral("db-password"), QStringLiteral("P"), QStringLiteral("with --server: its password (default: generated, shown once)")},
          {QStringLiteral("login-file"), QStringLiteral("FILE"),
           QStringLiteral("with --server: write the user and password to FILE (mode 600) instead of showing them")}},
         false, runInit},
        {QStringLiteral("years"), QString(), QStringLiteral("list the firm's fiscal years, oldest first"),
         QStringLiteral("Prints YEARS.CYEAR of the system database, one year a line."), {}, true, runYears},
        {QStringLiteral("import"), QStringLiteral("items|accounts FILE | documents KIND FILE [--allow-future]"),
         QStringLiteral("load items, accounts or documents from a CSV file into the year database"),
         QStringLiteral(
             "Reads a CSV file (UTF-8, comma separated, a header row naming the columns by their\n"
             "table names) and adds its rows to STOCK (items) or ACCT (accounts) of the year.\n"
             "Items need ITEMNO and DESCR; further columns: DESCE, PARTNO, UNIT, UNITE, SUBUNIT,\n"
             "SUBUNITE, QUNITS, ARTNO, UPRICE, UPRICE2, UPRICEC, UPRICE2C, UCOST, MINSTOCK,\n"
             "LOCATION, EDATE, MFRID, MARKUP. Accounts need ACCTNAME and MACTNO; an empty or\n"
             "missing ACCTNO takes the next number under the main account (main account + 4\n"
             "digits), and ACCTTYPE comes from the main account. Numbers use '.' as the point,\n"
             "dates yyyy-mm-dd or dd/mm/yyyy.\n"
             "FILE is a file on disk of up to 100 MB (a device, a pipe or a larger file is refused).\n"
             "Every row is checked first (bytes that are not UTF-8, a line break, tab or other\n"
             "control character in a field, required columns, numbers and their decimals, dates,\n"
             "lengths, prices, costs and credit limits below 0, unknown group, main account, salesman\n"
             "or manufacturer, duplicates in the file and in the table);\n"
             "each bad row is reported as FILE:LINE: reason, the header being line 1, and then\n"
             "nothing is imported. Otherwise all rows are written in one transaction.\n"
             "\n"
             "import documents KIND FILE loads documents, one row per line, KIND being sales,\n"
             "purchase, issue, return, purchase-order, quotation, delivery-note, receipt, payment or\n"
             "notice. A\n"
             "column DOC groups consecutive rows into one document; header columns are read from\n"
             "its first row, line columns from every row:\n"
             "  sales:    DOC, ACCTNO, ITEMNO, QTYSOLD; TRDATE, CUSTNAME, REFNO, SALRID, DAYS, LOCAT,\n"
             "            UINDEX, UPRICE (empty: the price the screen proposes), DISVAL\n"
             "  purchase: DOC, ACCTNO, ITEMNO, QTYIN; TRDATE, ACCTNO2, TIRMS, REFNO, NOTES, SALRID,\n"
             "            XRATE, CUSTM, CLRNC, FRGHT, DLVRY, OTHRS, DISVAL, PORDNO, UINDEX, UCOST, EDATE\n"
             "  issue:    DOC, ACCTNO, ITEMNO, QTYOUT; TRDATE, ACCTNO2, DESCR, REFNO, DISPER, DISVAL,\n"
             "            UINDEX, UCOST (empty: the item's cost)\n"
             "  return:   DOC, QTYRET; TRDATE, INVSEL, PREVYR (T: an invoice of the previous year),\n"
             "            ACCTNO, REFNO, LNO, ITEMNO, UINDEX, UPRICE. When the firm links returns to\n"
             "            invoices, INVSEL names the invoice and LNO its line on every row (no more\n"
             "            than is left on the line); otherwise ITEMNO and ACCTNO as typed on the screen\n"
             "  purchase-order: DOC, ACCTNO, ITEMNO, QTYREQ; ATTN, SALRID, NOTES, DISPER, DISVAL,\n"
             "            UINDEX, UPRICE\n"
             "  quotation: DOC, ACCTNO, ITEMNO, QTYREQ; CUSTNAME, DISPER, DISVAL, UINDEX, UPRICE\n"
             "            (empty: the item's cash price)\n"
             "  delivery-note: DOC, ACCTNO, ITEMNO, QTYREQ; CUSTNAME, LOCAT, REFNO, DISPER, DISVAL,\n"
             "            UINDEX, UPRICE (empty: the item's cash price)\n"
             "  receipt:  DOC, ACCTNO, CR; TRDATE, ACCTNO2 (empty: the cash account), TIRMS, CHKNO,\n"
             "            CHKBANK, CHKDATE, DESCR, DESC2, CENTNO (one row per receipt)\n"
             "  payment:  DOC, ACCTNO, DR; TRDATE, ACCTNO2 (empty: the cash account), TIRMS, CHKNO,\n"
             "            CHKBANK, CHKDATE, DESC2, DESCR, CENTNO (one row per line; the amount is their sum)\n"
             "  notice:   DOC, ACCTNO; TRDATE, DR, CR, DESCR (one row per notice; changes the account at once)\n"
             "Where the firm types document numbers, imported ones take the next free numbers.\n"
             "Each document goes through its screen's rules, numbering and stock and balance\n"
             "effects, checked against the year as it was before the file: a quantity, price or\n"
             "discount below 0, a line discount above its line, more decimals than the column keeps,\n"
             "a date outside the year or before the latest document (where the screen refuses it)\n"
             "are refused. A document dated after today is refused too, unless --allow-future is\n"
             "given: one date typed wrong would make every document of the days before it\n"
             "back-dated. The whole file is one transaction, written as it is read: each bad row is\n"
             "reported as FILE:LINE: reason and nothing is saved. Otherwise prints one line per\n"
             "document: DOC NUMBER. On a terminal it shows on stderr how many lines it has done."),
         {{QStringLiteral("allow-future"), QString(), QStringLiteral("import documents: save documents dated after today")}},
         true, runImport},
        {QStringLiteral("export"), QStringLiteral("items|accounts FILE"),
         QStringLiteral("write the items or accounts of the year to a CSV file"),
         QStringLiteral("Writes every item (or account) with the columns import reads, in the same format.\n"
                        "A text that begins with =, +, -, @, a tab or a carriage return (and is not a number)\n"
                        "is written behind an apostrophe, so that a spreadsheet shows it as text and never\n"
                        "runs it as a formula; import takes the apostrophe off again."),
         {}, true, runExport},
        {QStringLiteral("print"), QStringLiteral("KIND NUMBER --pdf FILE [--form preprinted|blank|a4] [--line N]"),
         QStringLiteral("print a saved document or voucher to a PDF file"),
         QStringLiteral(
             "KIND is sales-invoice, purchase-invoice, purchase-order, issue, return, quotation,\n"
             "delivery-note, receipt, payment, notice or journal. A sales invoice is laid out as the\n"
             "tax invoice with its QR code, in the layout the firm's SELFORM chooses (0 the compact\n"
             "layout, 1 the electronic-invoice layout); a return voucher as a tax document with its\n"
             "QR code (a voucher saved without its time takes the current time first); the other\n"
             "documents in the compact document layout. Receipts and payments print on the form\n"
             "--form names (a4 when none; preprinted prints the captions too, a file having no\n"
             "stationery under it); a payment's preprinted and blank forms show its line N (1 when\n"
             "none; a line the voucher does not have is refused). A journal voucher prints as the\n"
             "list of its lines with their totals. The margins are those of the user's print\n"
             "settings. Writes FILE; needs no display."),
         {{QStringLiteral("pdf"), QStringLiteral("FILE"), QStringLiteral("the PDF file to write")},
          {QStringLiteral("form"), QStringLiteral("FORM"), QStringLiteral("receipts and payments: preprinted, blank or a4")},
          {QStringLiteral("line"), QStringLiteral("N"), QStringLiteral("payments on the small forms: the line shown")}},
         true, runPrint},
        {QStringLiteral("report"), QStringLiteral("NAME [parameters] (--csv FILE | --xlsx FILE | --pdf FILE), or --list"),
         QStringLiteral("run a report of the catalogue into a CSV, Excel or PDF file"),
         QStringLiteral(
             "NAME is the report screen's class name (TInvRepF, TFinRepF, ...); --list names them all\n"
             "with their titles. The parameters the report asks for: --DATE1 and --DATE2 (yyyy-mm-dd or\n"
             "dd/mm/yyyy; the screen's defaults when left out), --ITEMNO1 and --ITEMNO2 (or --all for every item), --ACCTNO1, --MACTNO1,\n"
             "--SALRID, --ARTNO, and --option KEY=N[,KEY=N] for its choices (N counts from 0). They are\n"
             "checked as the screen checks them. The CSV's header names the grid's fields, numbers\n"
             "with '.' and their fixed decimals, dates yyyy-mm-dd, a text a spreadsheet would run as\n"
             "a formula (=, +, -, @ ...) behind an apostrophe; a report of several grids writes\n"
             "them one after the other. Prints the rows and the time the run took."),
         {{QStringLiteral("list"), QString(), QStringLiteral("list the reports")},
          {QStringLiteral("DATE1"), QStringLiteral("DATE"), QStringLiteral("start of the period")},
          {QStringLiteral("DATE2"), QStringLiteral("DATE"), QStringLiteral("end of the period")},
          {QStringLiteral("ITEMNO1"), QStringLiteral("ITEM"), QStringLiteral("first item (or the item)")},
          {QStringLiteral("ITEMNO2"), QStringLiteral("ITEM"), QStringLiteral("last item")},
          {QStringLiteral("all"), QString(), QStringLiteral("every item: no item range")},
          {QStringLiteral("ACCTNO1"), QStringLiteral("ACCOUNT"), QStringLiteral("the account")},
          {QStringLiteral("MACTNO1"), QStringLiteral("MAIN"), QStringLiteral("the main account")},
          {QStringLiteral("SALRID"), QStringLiteral("SALESMAN"), QStringLiteral("the salesman")},
          {QStringLiteral("ARTNO"), QStringLiteral("GROUP"), QStringLiteral("the item group")},
          {QStringLiteral("option"), QStringLiteral("KEY=N"), QStringLiteral("the report's choices")},
          {QStringLiteral("csv"), QStringLiteral("FILE"), QStringLiteral("write CSV")},
          {QStringLiteral("xlsx"), QStringLiteral("FILE"), QStringLiteral("write an Excel workbook")},
          {QStringLiteral("pdf"), QStringLiteral("FILE"), QStringLiteral("write the printed report")}},
         true, runReport},
        {QStringLiteral("post"), QStringLiteral("receipts|payments --date DATE [--number N] | opening-stock"),
         QStringLiteral("post a day's receipts or payments to the general journal, or the opening stock"),
         QStringLiteral(
             "Writes one journal voucher for the unposted receipts (or payments) of DATE: for a receipt\n"
             "the receiving account debited and the paying account credited, for a payment each line's\n"
             "account debited and the paying account credited; adds the lines to the accounts' totals\n"
             "and marks the vouchers with the journal voucher's number, all in one transaction. The\n"
             "number is the next one (never below 2), or N when it is not on file. A voucher with a\n"
             "line whose account is not on file or whose amount is below 0 is left out and stays\n"
             "unposted (each such line is reported on stderr); the rest of the day posts. Exit status\n"
             "1 when the day has nothing to post, or nothing left once those are left out.\n"
             "post opening-stock writes the opening-stock rows as purchase invoice 1 and adds them to\n"
             "the items, in one transaction; refused when there are none, a row has no date, or\n"
             "invoice 1 exists."),
         {{QStringLiteral("date"), QStringLiteral("DATE"), QStringLiteral("the day, yyyy-mm-dd")},
          {QStringLiteral("number"), QStringLiteral("N"), QStringLiteral("the journal voucher's number")}},
         true, runPost},
        {QStringLiteral("unpost"), QStringLiteral("NUMBER | opening-stock"),
         QStringLiteral("take back the posting of a journal voucher, or of the opening stock"),
         QStringLiteral(
             "Deletes journal voucher NUMBER, taking every line out of its account's totals, and\n"
             "marks the receipts and payments it posted as unposted again, in one transaction. A\n"
             "voucher with a locked line is refused; a number that is no journal voucher and posted\n"
             "no receipt or payment is refused as not found (exit status 1). unpost opening-stock\n"
             "takes purchase invoice 1 out of the items and deletes it, when it is the opening voucher."),
         {}, true, runUnpost},
        {QStringLiteral("maintain"), QStringLiteral("[--numbers] [--stock] [--costs] [--accounts]"),
         QStringLiteral("rebuild the open year's numbers, item totals, item costs and account totals"),
         QStringLiteral(
             "Rebuilds from the documents, in one transaction that keeps other workstations' saves out\n"
             "while it runs (they fail as busy and are retried there): --numbers removes lines above\n"
             "the last document of their kind and brings each number generator back to its last\n"
             "document (below a number already handed out only when no one else is attached); --stock\n"
             "the items' quantities and purchase values; --costs the items' costs as the saves leave\n"
             "them: each item's lines in the order they were saved, by the firm's cost method (a moving\n"
             "average, or the last cost; not run by default under the last-cost method); --accounts the\n"
             "accounts' totals. All four when none is named. Once the run is committed, prints what each\n"
             "step corrected and the time it took; exit status 1, with nothing changed, when another\n"
             "workstation has a save under way or a step fails."),
         {{QStringLiteral("numbers"), QString(), QStringLiteral("orphan lines and number generators")},
          {QStringLiteral("stock"), QString(), QStringLiteral("item quantities and purchase values")},
          {QStringLiteral("costs"), QString(), QStringLiteral("item costs, as the saves leave them")},
          {QStringLiteral("accounts"), QString(), QStringLiteral("account totals")}},
         true, runMaintain},
        {QStringLiteral("backup"), QStringLiteral("[--all] [--verbose] [DIR]"),
         QStringLiteral("back up the open year, or every database, into the backup folder or DIR"),
         QStringLiteral(
             "Writes the open year as AC<year>.FBK, or with --all MAIN.FBK, AC.FBK and every year's\n"
             "AC<year>.FBK, into DIR or the backup folder ($KV_BACKUP_DIR or ~/KVBackup, and the\n"
             "firm's sub-folder). Each file is written under a temporary name and replaces the\n"
             "previous one only when it is complete. The backup tool (gbak) writes it, with the\n"
             "database login in its environment; a database of the embedded engine is let go by\n"
             "this run while the tool reads it. The files are readable by their owner alone.\n"
             "Beside each file go <file>.tables (each table's rows and a checksum of them, as\n"
             "backed up) and <file>.sha256 (the SHA-256 of both, as sha256sum -c reads it).\n"
             "The tool ends when this run does; a run clears the .part files a killed one left.\n"
             "Prints each file and the time taken; exit status 1 when a backup failed (the earlier\n"
             "files stay), with the reason on one line."),
         {{QStringLiteral("all"), QString(), QStringLiteral("every database: MAIN, the template and each year")},
          {QStringLiteral("verbose"), QString(), QStringLiteral("the backup's own lines on standard error")}},
         true, runBackup},
        {QStringLiteral("restore-check"), QStringLiteral("FILE [--verbose]"),
         QStringLiteral("restore a backup into a temporary database and check it"),
         QStringLiteral(
             "Verifies FILE against FILE.sha256, restores it with the backup tool into a temporary\n"
             "database (removed afterwards), validates that database (gfix -v -full) and checks that\n"
             "it opens; that every table has the rows recorded in FILE.tables when the backup was\n"
             "made (count and checksum); when FILE is a backup of the open year (AC<year>...) or of\n"
             "MAIN.FDB, that every table has the live database's row count; and for a year, that\n"
             "the items' and accounts' totals agree with their documents. Prints what it checked and\n"
             "every problem; exit status 1 when there is one. A file without its checksum (made by\n"
             "an earlier version) is checked as far as it can be and ends \"restore-check\n"
             "UNVERIFIED\", exit status 1."),
         {{QStringLiteral("verbose"), QString(), QStringLiteral("the restore's own lines on standard error")}},
         true, runRestoreCheck},
        {QStringLiteral("new-year"), QStringLiteral("[--counted] [--post-pending]"),
         QStringLiteral("open the next fiscal year after the latest one"),
         QStringLiteral(
             "Maintains the latest year (as kvadmin maintain), then makes the next year's database\n"
             "like the template, carries the master files over (sections, ledger classes, main\n"
             "accounts, accounts, item groups, items, barcodes, manufacturers, salesmen), writes each\n"
             "account's net balance as an opening notice and each item's book quantity (the counted\n"
             "one with --counted; items never counted are named and left out) as an opening-stock\n"
             "row, and registers the year. The balances are the accounts' totals, which hold a\n"
             "receipt or payment once it is posted: while any is unposted the year is refused and\n"
             "they are listed, changing nothing; with --post-pending they are posted first (as\n"
             "kvadmin post, a journal voucher per kind and day), so that every account opens the\n"
             "new year at its statement's closing balance.\n"
             "The new database is made completely before it is registered; a failure leaves no\n"
             "YEARS row and no file. A run that is killed leaves no YEARS row either; through a\n"
             "server its unfinished database stays until the next new-year, which knows it by its\n"
             "mark and removes it (a database of that name it did not make is never removed).\n"
             "Refused when the year is not the latest or its database exists. Prints what it did,\n"
             "the time taken, and that the opening stock is to be posted next (post opening-stock)."),
         {{QStringLiteral("counted"), QString(), QStringLiteral("the counted quantities in place of the book ones")},
          {QStringLiteral("post-pending"), QString(), QStringLiteral("post the unposted receipts and payments first")}},
         true, runNewYear},
        {QStringLiteral("users"), QStringLiteral("migrate-passwords"),
         QStringLiteral("store every operator's password as a hash at once"),
         QStringLiteral(
             "Operators' passwords are kept as salted PBKDF2-HMAC-SHA256 hashes. A row from an older\n"
             "version still holds its password as typed until its user's next login; migrate-passwords\n"
             "moves every such row into its hash now and prints how many it moved."),
         {}, true, runUsers},
        {QStringLiteral("einvoice"),
         QStringLiteral("setup|onboard|renew|test-certificate|xml|hash|verify|send|status ..."),
         QStringLiteral("electronic invoices: the signing unit, the signed documents and their sending"),
         QStringLiteral(
             "Sales invoices and return vouchers are signed as they are saved once the firm's signing unit\n"
             "has a certificate: each becomes a UBL 2.1 document with its counter and the previous\n"
             "document's hash, stamped with the unit's key, kept with its state in the system database.\n"
             "  setup --name UNIT --serial SERIAL [--mode developer|simulation|production] [--csr FILE]\n"
             "      a new key pair and certificate request for the unit (written to FILE with --csr)\n"
             "  onboard --otp OTP [--endpoint URL]\n"
             "      the compliance certificate, the compliance checks and the production certificate;\n"
             "      documents are signed from then on\n"
             "  renew --otp OTP [--endpoint URL]     a new production certificate for the unit\n"
             "  test-certificate [--days N]\n"
             "      a certificate signed by the unit's own key, to try the whole flow without the\n"
             "      authority; its documents are marked as tests and sent only to an endpoint named\n"
             "      with --endpoint or to the developer portal, never to production\n"
             "  xml sales|return NUMBER --out FILE   the stored XML of a document, byte for byte\n"
             "  hash FILE                            the invoice hash of an XML file (Base64)\n"
             "  verify FILE                          hash, signature, digests and QR of an XML file;\n"
             "                                       exit status 1 naming what differs\n"
             "  send [--endpoint URL]\n"
             "      clears standard and reports simplified documents that are pending, in counter\n"
             "      order; prints KIND NUMBER STATUS per document; exit status 1 when one was\n"
             "      rejected or is still pending (no answer, busy, refused credentials)\n"
             "  status [--pending]                   the unit and its documents with their states"),
         {{QStringLiteral("name"), QStringLiteral("UNIT"), QStringLiteral("the signing unit's name")},
          {QStringLiteral("serial"), QStringLiteral("SERIAL"), QStringLiteral("the unit's serial number")},
          {QStringLiteral("mode"), QStringLiteral("MODE"), QStringLiteral("developer, simulation or production")},
          {QStringLiteral("csr"), QStringLiteral("FILE"), QStringLiteral("where the certificate request is written")},
          {QStringLiteral("otp"), QStringLiteral("OTP"), QStringLiteral("the one-time password from the authority's portal")},
          {QStringLiteral("endpoint"), QStringLiteral("URL"), QStringLiteral("the authority's address instead of the unit's")},
          {QStringLiteral("days"), QStringLiteral("N"), QStringLiteral("the test certificate's days of validity")},
          {QStringLiteral("out"), QStringLiteral("FILE"), QStringLiteral("where the XML is written")},
          {QStringLiteral("pending"), QString(), QStringLiteral("only the documents still to send")}},
         true, runEInvoice},
        {QStringLiteral("server"), QStringLiteral("setup|enable-upkeep|upkeep|status ..."),
         QStringLiteral("set up a firm's server, switch on and run its scheduled upkeep"),
         QStringLiteral(
             "On the firm's server, as root (the kordavan-server package installs kvadmin in /usr/sbin):\n"
             "  setup --data DIR [--firm NAME] [--host NAME]\n"
             "      checks that the Firebird server answers and whom it answers, makes DIR (and the backup\n"
             "      folder) for the server's user, makes the firm's database user and databases (as init\n"
             "      --server does, with the administrator's login from ISC_USER/ISC_PASSWORD or Debian's\n"
             "      /etc/firebird/3.0/SYSDBA.password), writes AcDb.txt and AcDbUser.txt for the\n"
             "      workstations (under /etc/kordavan/firms/<DIR's name>, or --out DIR; --host names the\n"
             "      server as the workstations reach it), and prints what is left to do by hand (the\n"
             "      firewall rule, DatabaseAccess), with the exact commands. Run again, it changes nothing.\n"
             "  enable-upkeep --data DIR\n"
             "      writes /etc/kordavan/upkeep.env and enables the kordavan-backup (nightly) and\n"
             "      kordavan-einvoice (every 15 minutes) timers\n"
             "  upkeep backup [--date YYYY-MM-DD]\n"
             "      every database into $KV_BACKUP_DIR/nightly/<date>, each file restored and checked, the\n"
             "      week's first copy kept in weekly/<year>-W<week>; the newest 7 nightly and 4 weekly\n"
             "      copies are kept. One line on standard output, or on standard error and exit status 1\n"
             "      on a failure, which the administrator is also told at the next login\n"
             "  upkeep send                          the pending electronic invoices (when signing)\n"
             "  status                               each job's last run and last good one"),
         {{QStringLiteral("firm"), QStringLiteral("NAME"), QStringLiteral("the firm's name")},
          {QStringLiteral("host"), QStringLiteral("NAME"), QStringLiteral("the server as the workstations reach it (default: this machine's name)")},
          {QStringLiteral("owner"), QStringLiteral("USER"), QStringLiteral("the database server's user (default firebird)")},
          {QStringLiteral("firebird-conf"), QStringLiteral("FILE"), QStringLiteral("the server's firebird.conf")},
          {QStringLiteral("out"), QStringLiteral("DIR"), QStringLiteral("where the workstations' files are written")},
          {QStringLiteral("backup-dir"), QStringLiteral("DIR"), QStringLiteral("the server's backup folder for the firm")},
          {QStringLiteral("date"), QStringLiteral("DATE"), QStringLiteral("the day a backup is filed under")}},
         true, runServer},
    };
    // help has no entry in the table; run() and printHelp handle it by hand.
    return list;
}

namespace {

// A linear search by exact, case-sensitive name. An unknown name gives nullptr, which both callers
// in run() turn into a usage error. The pointer points into the static table and stays valid.
const Command* findCommand(const QString& name) {
    for (const Command& c : commands())
        if (c.name == name) return &c;
    return nullptr;
}

// One line per option: two spaces, --name and, when the option takes a value, its placeholder,
// padded to 24 columns, then a space and the help. "  --admin-password P" is 20 characters and
// gets four spaces of padding, so its help starts after 25 characters. A head longer than 24 is
// not cut and pushes the help further right.
void printOptions(QTextStream& s, const std::vector<OptionSpec>& specs) {
    for (const OptionSpec& o : specs) {
        QString head = QStringLiteral("  --") + o.name;
        if (!o.valueName.isEmpty()) head += QLatin1Char(' ') + o.valueName;
        s << head.leftJustified(24) << ' ' << o.help << '\n';
    }
}

// Closes both the general help and every command's help. The manual page writes a shorter
// environment section of its own.
void printEnvironment(QTextStream& s) {
    s << "Environment:\n"
         "  KV_CONFIG_DIR            folder of AcDb.txt and AcDbUser.txt\n"
         "  KV_BACKUP_DIR            backup folder of backup without DIR (default ~/KVBackup)\n"
         "  ISC_USER, ISC_PASSWORD   database login through a server; else the user and password on\n"
         "                           the two lines of AcDbUser.txt (readable by its owner alone),\n"
         "                           else asked for on a terminal. The embedded engine needs none.\n";
}

// The usage line comes first, then the details text exactly as written in the table. Next come the
// command's own options and, for commands that open an existing data folder, the shared database
// options, each under its own heading; the environment ends it.
void printCommandHelp(QTextStream& s, const Command& c) {
    s << "Usage: kvadmin " << c.name;
    if (!c.synopsis.isEmpty()) s << ' ' << c.synopsis;
    // The three database options are fixed text in the usage line; the full list printed below
    // comes from databaseOptions().
    if (c.databaseOptions) s << " [--data DIR] [--server HOST] [--year YEAR]";
    s << "\n\n" << c.details << "\n";
    if (!c.options.empty()) {
        s << "\nOptions:\n";
        printOptions(s, c.options);
    }
    // A command's own option with a shared option's name would be listed in both sections here;
    // only run() merges the two lists.
    if (c.databaseOptions) {
        s << "\nDatabase options:\n";
        printOptions(s, databaseOptions());
    }
    s << '\n';
    printEnvironment(s);
}

// The general help lists each command as its name and synopsis on one line with its summary
// indented below, in table order. The help pseudo-command, the database options, the environment
// and the exit statuses follow.
void printHelp(QTextStream& s) {
    s << "Usage: kvadmin COMMAND [ARGUMENTS] [OPTIONS]\n"
         "Administration of the stock-control data folders.\n\n"
         "Commands:\n";
    for (const Command& c : commands()) {
        QString line = QStringLiteral("  ") + c.name;
        if (!c.synopsis.isEmpty()) line += QLatin1Char(' ') + c.synopsis;
        s << line << "\n      " << c.summary << '\n';
    }
    // Written by hand because help has no table entry. Its forms match what run() accepts: help,
    // help COMMAND, and help --man followed by 1 or 8.
    s << "  help [COMMAND] | --man [1|8]\n"
         "      this text, the details of one command, or the manual page (troff, section 1 or 8)\n";
    s << "\nDatabase options (commands that work on an existing data folder):\n";
    printOptions(s, databaseOptions());
    s << "Without --data the paths come from AcDb.txt, the file the program itself reads.\n\n";
    printEnvironment(s);
    // These are the statuses run() returns: 1 for a database error, for any other standard
    // exception and for a stop by signal; a CliError brings its own status.
    s << "\nExit status: 0 success, 1 failure, 2 wrong usage. SIGTERM and Ctrl+C stop a command with\n"
         "status 1 and one line that says so; what it had not committed is rolled back.\n";
}

// A signal ended the database work (its library shut every attachment down): that is the failure
// to tell, not the "connection shutdown" the statement under way got.
int stopped(Io& io) {
    // Whatever exception ended the command, a stop by signal reports only the signal's text and
    // always exits with 1.
    io.err << "kvadmin: " << terminationText(terminationSignal()) << '\n';
    return 1;
}

// A text as troff reads it: backslashes doubled, a leading dot or quote guarded, hyphens as such.
QString roff(QString t) {
    // Backslashes are turned into \e first because the hyphen step inserts backslashes of its own.
    // In the other order each \- would become \e-, printing a backslash before every hyphen.
    t.replace(QLatin1Char('\\'), QStringLiteral("\\e"));
    // Each hyphen becomes \-, so option names such as --all print as real hyphens rather than
    // typographic dashes.
    t.replace(QLatin1Char('-'), QStringLiteral("\\-"));
    QStringList lines = t.split(QLatin1Char('\n'));
    // Only a line's first character can make it a troff control line, so the text is split at line
    // breaks. Each line that starts with a dot or an apostrophe gets the zero-width \& in front
    // and prints as text: ".FDB" becomes "\&.FDB".
    for (QString& l : lines)
        if (l.startsWith(QLatin1Char('.')) || l.startsWith(QLatin1Char('\''))) l.prepend(QStringLiteral("\\&"));
    return lines.join(QLatin1Char('\n'));
}

// The manual page, made from the same table as the help (section 1 for the workstations' package,
// 8 for the server's).
void printManPage(QTextStream& s, int section) {
    // The .TH line carries the title, the section chosen by the caller and three quoted header and
    // footer strings. NAME, SYNOPSIS and DESCRIPTION follow as fixed troff; their hyphens and dash
    // are escaped by hand because roff() is not applied to them.
    s << ".TH KVADMIN " << section << " \"2026\" \"Kordavan Stock Control 3.0\" \"Kordavan Stock Control\"\n"
      << ".SH NAME\nkvadmin \\- administration of the stock\\-control data folders\n"
      << ".SH SYNOPSIS\n.B kvadmin\n.I COMMAND\n[\\fIARGUMENTS\\fR] [\\fIOPTIONS\\fR]\n"
      << ".SH DESCRIPTION\nkvadmin does from a terminal or a script what the program's screens do: it makes data\n"
         "folders, imports and exports, prints, runs reports, posts, maintains, backs up, opens fiscal years,\n"
         "signs and sends electronic invoices and keeps a firm's server.\n"
      << ".SH COMMANDS\n";
    for (const Command& c : commands()) {
        // Each command gets a subsection headed by its name and synopsis, quoted so that the
        // spaces stay part of one heading.
        s << ".SS \"" << roff(c.name + (c.synopsis.isEmpty() ? QString() : QLatin1Char(' ') + c.synopsis)) << "\"\n";
        // The summary becomes a sentence. The details go between .nf and .fi, so troff keeps their
        // line breaks and indentation as the terminal help shows them instead of refilling the
        // text.
        s << roff(c.summary) << ".\n.PP\n.nf\n" << roff(c.details) << "\n.fi\n";
        for (const OptionSpec& o : c.options) {
            // Each option of the command becomes a tagged paragraph: the name in bold with its
            // leading hyphens written as \-\-, an italic placeholder when it has one, and the help
            // below.
            s << ".TP\n.B \\-\\-" << roff(o.name) << (o.valueName.isEmpty() ? QString() : QStringLiteral(" \\fI") + o.valueName + QStringLiteral("\\fR"))
              << '\n' << roff(o.help) << '\n';
        }
    }
    // The shared database options are listed once, after all commands, rather than under each
    // command that takes them.
    s << ".SH \"DATABASE OPTIONS\"\nCommands that work on an existing data folder take:\n";
    for (const OptionSpec& o : databaseOptions())
        s << ".TP\n.B \\-\\-" << roff(o.name) << " \\fI" << o.valueName << "\\fR\n" << roff(o.help) << '\n';
    // The page ends with the same sentence about AcDb.txt as the terminal help, then its own
    // shorter environment list, the exit statuses and a cross-reference.
    s << ".PP\nWithout \\-\\-data the paths come from AcDb.txt, the file the program itself reads.\n"
      << ".SH ENVIRONMENT\n.TP\n.B KV_CONFIG_DIR\nfolder of AcDb.txt and AcDbUser.txt\n"
         ".TP\n.B KV_BACKUP_DIR\nthe backup folder (default ~/KVBackup)\n"
         ".TP\n.B ISC_USER, ISC_PASSWORD\nthe database login through a server\n"
      << ".SH \"EXIT STATUS\"\n0 success, 1 failure, 2 wrong usage.\n"
      << ".SH \"SEE ALSO\"\n.BR kvstock (1)\n";
}

} // namespace

// Pushes the stream's buffer into its device and, when that device is a file, the file's own
// buffer on to the operating system, so a write error shows up here. An empty result means both
// went well. Otherwise the result is the file's error text, or a generic one for a device that is
// not a file.
QString flushOutput(QTextStream& s) {
    s.flush();
    auto* file = qobject_cast<QFileDevice*>(s.device());
    // A device that is not a QFileDevice, or no device at all, counts as flushed; only the
    // stream's status is checked then.
    const bool flushed = !file || file->flush();
    if (s.status() == QTextStream::Ok && flushed) return {};
    return file ? file->errorString() : QStringLiteral("write error");
}

// Returns the process's exit status. Every CliError, database error and standard exception is
// caught below and turned into one line on io.err and a status.
int run(const QStringList& args, Io& io) {
    try {
        // No arguments at all is wrong usage: the general help goes to the error stream with
        // status 2. A help that was asked for goes to standard output with 0.
        if (args.isEmpty()) {
            printHelp(io.err);
            return 2;
        }
        const QString& name = args.first();
        // Recognised only as the first word; after a command name, --help is read as that
        // command's switch further down.
        if (name == QLatin1String("--help") || name == QLatin1String("-h")) {
            printHelp(io.out);
            return 0;
        }
        if (name == QLatin1String("help")) {
            // help --man prints the manual page. The section is 8 only for the exact word 8;
            // anything else, including nothing, gives section 1.
            if (args.value(1) == QLatin1String("--man")) {
                printManPage(io.out, args.value(2) == QLatin1String("8") ? 8 : 1);
                return 0;
            }
            // help alone or help help prints the general help. Only the word after help is looked
            // at, so help X Y shows X.
            if (args.size() < 2 || args[1] == QLatin1String("help")) {
                printHelp(io.out);
                return 0;
            }
            // An unknown name after help is a usage error with the same message as an unknown
            // command.
            const Command* c = findCommand(args[1]);
            if (!c) throw usageError(QStringLiteral("unknown command \"%1\" (see kvadmin --help)").arg(args[1]));
            printCommandHelp(io.out, *c);
            return 0;
        }
        const Command* c = findCommand(name);
        if (!c) throw usageError(QStringLiteral("unknown command \"%1\" (see kvadmin --help)").arg(name));
        // The command's specs come first, and each shared option is appended only when no spec of
        // that name exists yet. A command's own definition of a name therefore wins over the
        // shared one. init, whose flag is false, parses with its own options only.
        std::vector<OptionSpec> specs = c->options;
        if (c->databaseOptions)
            for (const OptionSpec& o : databaseOptions())
                if (std::none_of(specs.begin(), specs.end(), [&](const OptionSpec& s) { return s.name == o.name; }))
                    specs.push_back(o);
        // Parsing gets every word after the command name. --help is looked at only once parseArgs
        // has accepted the whole list.
        const Args parsed = parseArgs(args.mid(1), specs);
        // --help among the accepted arguments shows this command's help and runs nothing, whatever
        // else was given.
        if (parsed.switches.contains(QStringLiteral("help"))) {
            printCommandHelp(io.out, *c);
            return 0;
        }
        // The handler's own return value becomes the exit status.
        return c->run(parsed, io);
    } catch (const CliError& e) {
        if (terminationSignal()) return stopped(io);
        io.err << "kvadmin: " << e.message() << '\n';
        return e.status();
    } catch (const db::DbError& e) {
        if (terminationSignal()) return stopped(io);
        io.err << "kvadmin: " << e.oneLine() << '\n';
        return 1;
    } catch (const std::exception& e) {
        if (terminationSignal()) return stopped(io);
        io.err << "kvadmin: " << e.what() << '\n';
        return 1;
    }
}

} // namespace kv::cli
