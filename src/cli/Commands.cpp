#include "cli/Commands.h"
#include "cli/Terminal.h"
#include <QFileDevice>
#include <algorithm>

namespace kv::cli {

const std::vector<Command>& commands() {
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
        {QStringLiteral("import"), QStringLiteral("items|accounts FILE | documents KIND FILE"),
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
             "Every row is checked first (bytes that are not UTF-8, a line break, tab or other\n"
             "control character in a field, required columns, numbers, dates, lengths, unknown group,\n"
             "main account, salesman or manufacturer, duplicates in the file and in the table);\n"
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
             "effects. The whole file is one transaction: each bad row is reported as FILE:LINE:\n"
             "reason and nothing is saved. Otherwise prints one line per document: DOC NUMBER."),
         {}, true, runImport},
        {QStringLiteral("export"), QStringLiteral("items|accounts FILE"),
         QStringLiteral("write the items or accounts of the year to a CSV file"),
         QStringLiteral("Writes every item (or account) with the columns import reads, in the same format."),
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
             "none). A journal voucher prints as the list of its lines with their totals. The\n"
             "margins are those of the user's print settings. Writes FILE; needs no display."),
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
             "with '.' and their fixed decimals, dates yyyy-mm-dd; a report of several grids writes\n"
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
             "number is the next one (never below 2), or N when it is not on file. Exit status 1 when\n"
             "the day has nothing to post.\n"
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
             "voucher with a locked line is refused. unpost opening-stock takes purchase invoice 1\n"
             "out of the items and deletes it, when it is the opening voucher."),
         {}, true, runUnpost},
        {QStringLiteral("maintain"), QStringLiteral("[--numbers] [--stock] [--costs] [--accounts]"),
         QStringLiteral("rebuild the open year's numbers, item totals, average costs and account totals"),
         QStringLiteral(
             "Rebuilds from the documents, in one transaction that keeps other workstations' saves out\n"
             "while it runs (they fail as busy and are retried there): --numbers removes lines above\n"
             "the last document of their kind and brings each number generator back to its last\n"
             "document (below a number already handed out only when no one else is attached); --stock\n"
             "the items' quantities and purchase values; --costs the average costs (not under the\n"
             "last-cost method); --accounts the accounts' totals. All four when none is named. Once the\n"
             "run is committed, prints what each step corrected and the time it took; exit status 1,\n"
             "with nothing changed, when another workstation has a save under way or a step fails."),
         {{QStringLiteral("numbers"), QString(), QStringLiteral("orphan lines and number generators")},
          {QStringLiteral("stock"), QString(), QStringLiteral("item quantities and purchase values")},
          {QStringLiteral("costs"), QString(), QStringLiteral("average costs")},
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
             "Prints each file and the time taken; exit status 1 when a backup failed (the earlier\n"
             "files stay)."),
         {{QStringLiteral("all"), QString(), QStringLiteral("every database: MAIN, the template and each year")},
          {QStringLiteral("verbose"), QString(), QStringLiteral("the backup's own lines on standard error")}},
         true, runBackup},
        {QStringLiteral("restore-check"), QStringLiteral("FILE [--verbose]"),
         QStringLiteral("restore a backup into a temporary database and check it"),
         QStringLiteral(
             "Restores FILE with the backup tool into a temporary database (removed afterwards) and\n"
             "checks that it opens; when FILE is a backup of the open year (AC<year>...) or of\n"
             "MAIN.FDB, that every table has the live database's row count; and for a year, that\n"
             "the items' and accounts' totals agree with their documents. Prints what it checked and\n"
             "every problem; exit status 1 when there is one."),
         {{QStringLiteral("verbose"), QString(), QStringLiteral("the restore's own lines on standard error")}},
         true, runRestoreCheck},
        {QStringLiteral("new-year"), QStringLiteral("[--counted]"),
         QStringLiteral("open the next fiscal year after the latest one"),
         QStringLiteral(
             "Maintains the latest year (as kvadmin maintain), then makes the next year's database\n"
             "like the template, carries the master files over (sections, ledger classes, main\n"
             "accounts, accounts, item groups, items, barcodes, manufacturers, salesmen), writes each\n"
             "account's net balance as an opening notice and each item's book quantity (the counted\n"
             "one with --counted; items never counted are named and left out) as an opening-stock\n"
             "row, and registers the year. The new database is made completely before it is\n"
             "registered; a failure leaves no file and no YEARS row. Refused when the year is not\n"
             "the latest or its database exists. Prints what it did and the time taken."),
         {{QStringLiteral("counted"), QString(), QStringLiteral("the counted quantities in place of the book ones")}},
         true, runNewYear},
        {QStringLiteral("users"), QStringLiteral("migrate-passwords"),
         QStringLiteral("store every operator's password as a hash at once"),
         QStringLiteral(
             "Operators' passwords are kept as salted PBKDF2-HMAC-SHA256 hashes. A row from an older\n"
             "version still holds its password as typed until its user's next login; migrate-passwords\n"
             "moves every such row into its hash now and prints how many it moved."),
         {}, true, runUsers},
    };
    return list;
}

namespace {

const Command* findCommand(const QString& name) {
    for (const Command& c : commands())
        if (c.name == name) return &c;
    return nullptr;
}

void printOptions(QTextStream& s, const std::vector<OptionSpec>& specs) {
    for (const OptionSpec& o : specs) {
        QString head = QStringLiteral("  --") + o.name;
        if (!o.valueName.isEmpty()) head += QLatin1Char(' ') + o.valueName;
        s << head.leftJustified(24) << ' ' << o.help << '\n';
    }
}

void printEnvironment(QTextStream& s) {
    s << "Environment:\n"
         "  KV_CONFIG_DIR            folder of AcDb.txt and AcDbUser.txt\n"
         "  KV_BACKUP_DIR            backup folder of backup without DIR (default ~/KVBackup)\n"
         "  ISC_USER, ISC_PASSWORD   database login through a server; else the user and password on\n"
         "                           the two lines of AcDbUser.txt (readable by its owner alone),\n"
         "                           else asked for on a terminal. The embedded engine needs none.\n";
}

void printCommandHelp(QTextStream& s, const Command& c) {
    s << "Usage: kvadmin " << c.name;
    if (!c.synopsis.isEmpty()) s << ' ' << c.synopsis;
    if (c.databaseOptions) s << " [--data DIR] [--server HOST] [--year YEAR]";
    s << "\n\n" << c.details << "\n";
    if (!c.options.empty()) {
        s << "\nOptions:\n";
        printOptions(s, c.options);
    }
    if (c.databaseOptions) {
        s << "\nDatabase options:\n";
        printOptions(s, databaseOptions());
    }
    s << '\n';
    printEnvironment(s);
}

void printHelp(QTextStream& s) {
    s << "Usage: kvadmin COMMAND [ARGUMENTS] [OPTIONS]\n"
         "Administration of the stock-control data folders.\n\n"
         "Commands:\n";
    for (const Command& c : commands()) {
        QString line = QStringLiteral("  ") + c.name;
        if (!c.synopsis.isEmpty()) line += QLatin1Char(' ') + c.synopsis;
        s << line << "\n      " << c.summary << '\n';
    }
    s << "  help [COMMAND]\n      this text, or the details of one command\n";
    s << "\nDatabase options (commands that work on an existing data folder):\n";
    printOptions(s, databaseOptions());
    s << "Without --data the paths come from AcDb.txt, the file the program itself reads.\n\n";
    printEnvironment(s);
    s << "\nExit status: 0 success, 1 failure, 2 wrong usage. SIGTERM and Ctrl+C stop a command with\n"
         "status 1 and one line that says so; what it had not committed is rolled back.\n";
}

// A signal ended the database work (its library shut every attachment down): that is the failure
// to tell, not the "connection shutdown" the statement under way got.
int stopped(Io& io) {
    io.err << "kvadmin: " << terminationText(terminationSignal()) << '\n';
    return 1;
}

} // namespace

QString flushOutput(QTextStream& s) {
    s.flush();
    auto* file = qobject_cast<QFileDevice*>(s.device());
    const bool flushed = !file || file->flush();
    if (s.status() == QTextStream::Ok && flushed) return {};
    return file ? file->errorString() : QStringLiteral("write error");
}

int run(const QStringList& args, Io& io) {
    try {
        if (args.isEmpty()) {
            printHelp(io.err);
            return 2;
        }
        const QString& name = args.first();
        if (name == QLatin1String("--help") || name == QLatin1String("-h")) {
            printHelp(io.out);
            return 0;
        }
        if (name == QLatin1String("help")) {
            if (args.size() < 2) {
                printHelp(io.out);
                return 0;
            }
            const Command* c = findCommand(args[1]);
            if (!c) throw usageError(QStringLiteral("unknown command \"%1\" (see kvadmin --help)").arg(args[1]));
            printCommandHelp(io.out, *c);
            return 0;
        }
        const Command* c = findCommand(name);
        if (!c) throw usageError(QStringLiteral("unknown command \"%1\" (see kvadmin --help)").arg(name));
        std::vector<OptionSpec> specs = c->options;
        if (c->databaseOptions)
            for (const OptionSpec& o : databaseOptions())
                if (std::none_of(specs.begin(), specs.end(), [&](const OptionSpec& s) { return s.name == o.name; }))
                    specs.push_back(o);
        const Args parsed = parseArgs(args.mid(1), specs);
        if (parsed.switches.contains(QStringLiteral("help"))) {
            printCommandHelp(io.out, *c);
            return 0;
        }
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
