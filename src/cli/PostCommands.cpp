// kvadmin post receipts|payments --date DATE [--number N], kvadmin unpost NUMBER, and kvadmin
// post|unpost opening-stock: the posting screens' work, through the same functions.
#include "accounting/Posting.h"
#include "documents/OpeningStock.h"
#include "cli/Commands.h"
#include "core/Session.h"
#include "core/Startup.h"
#include <QElapsedTimer>

namespace kv::cli {

namespace {

// Accepts yyyy-MM-dd first, then d/M/yyyy with the day before the month. Anything else, an empty
// text included, gives an invalid date for the caller to report.
QDate dateOption(const QString& text)
{
    QDate d = QDate::fromString(text, QStringLiteral("yyyy-MM-dd"));
    if (!d.isValid()) d = QDate::fromString(text, QStringLiteral("d/M/yyyy"));
    return d;
}

// The opening-stock screen's post and un-post.
int openingStock(const Args& args, Io& io, bool post)
{
    auto s = openAdminSession(args);
    // Only the posting call is timed. The milliseconds go to stderr, so stdout holds just the
    // result line.
    QElapsedTimer clock;
    clock.start();
    const documents::OpeningRun r = post ? documents::postOpeningStock(*s) : documents::unpostOpeningStock(*s);
    if (!r.ok) {
        // The detail, when there is one, follows the message in parentheses.
        io.err << "kvadmin: " << r.message << (r.detail.isEmpty() ? QString() : QStringLiteral(" (") + r.detail + QLatin1Char(')')) << '\n';
        return 1;
    }
    if (post)
        io.out << "posted " << r.lines << " opening-stock rows as purchase invoice 1 (" << r.amount.toString() << ")\n";
    else
        io.out << "took purchase invoice 1 back: " << r.lines << " lines out of the items\n";
    io.err << "kvadmin: " << clock.elapsed() << " ms\n";
    return 0;
}

} // namespace

// "opening-stock" on its own posts the opening stock and needs no date. Otherwise the one word
// must be receipts or payments, and --date must be a valid date. --number, when non-empty, must be
// 2 or more; when it is absent, 0 is passed to postDay.
int runPost(const Args& args, Io& io)
{
    const QString kind = args.positional.value(0);
    if (kind == QLatin1String("opening-stock") && args.positional.size() == 1) return openingStock(args, io, true);
    if (args.positional.size() != 1 || (kind != QLatin1String("receipts") && kind != QLatin1String("payments")))
        throw usageError(QStringLiteral("usage: kvadmin post receipts|payments --date DATE [--number N] | post opening-stock"));
    const QDate date = dateOption(args.value(QStringLiteral("date")));
    if (!date.isValid()) throw usageError(QStringLiteral("post %1 needs --date yyyy-mm-dd").arg(kind));
    int number = 0;
    if (!args.value(QStringLiteral("number")).isEmpty()) {
        bool ok = false;
        number = args.value(QStringLiteral("number")).toInt(&ok);
        if (!ok || number < 2) throw usageError(QStringLiteral("--number must be a voucher number from 2 on"));
    }
    auto s = openAdminSession(args);
    QElapsedTimer clock;
    clock.start();
    const accounting::PostingKind k = kind == QLatin1String("receipts") ? accounting::PostingKind::Receipts
                                                                        : accounting::PostingKind::Payments;
    const accounting::DayListing day = accounting::listDay(*s, k, date);
    // A day with nothing unposted is a failure with status 1, and postDay is not called.
    if (day.unpostedCount() == 0) {
        io.err << "kvadmin: " << accounting::text::nothingToPost() << " (" << date.toString(Qt::ISODate) << ")\n";
        return 1;
    }
    // As the posting dialog: a line whose account is not on file or whose amount is below 0 is
    // reported, and its voucher is left out (unposted); the rest of the day posts.
    const QString voucherWord = k == accounting::PostingKind::Receipts ? QStringLiteral("receipt") : QStringLiteral("payment");
    for (const accounting::BadLine& bad : day.badLines) {
        // Each bad line points into the day's lines by index. The account shows as "-" when empty,
        // and the amount is the debit, or the credit when the debit is zero.
        const accounting::JournalEntry& l = day.lines[bad.line];
        io.err << "kvadmin: " << voucherWord << ' ' << bad.voucher << " left out: " << bad.message << " ("
               << (l.ACCTNO.isEmpty() ? QStringLiteral("-") : l.ACCTNO) << ' ' << (l.DR.isZero() ? l.CR : l.DR).toString() << ")\n";
    }
    const accounting::PostResult r = accounting::postDay(*s, day, number);
    if (!r.ok) {
        io.err << "kvadmin: " << r.message;
        // Only the taken-number message gets the hint, matched by its exact text.
        if (r.message == accounting::text::journalNumberTaken())
            io.err << " (journal voucher " << number << " is on file or being written: give another --number, or none for the next free one)";
        io.err << '\n';
        return 1;
    }
    io.out << "posted " << day.toPostCount() << ' ' << kind << " of " << date.toString(Qt::ISODate) << " as journal voucher "
           << r.number << " (" << day.totalToPost().toString() << ")\n";
    // The numbers of the vouchers left out are joined with commas on stdout, after the success
    // line.
    if (!day.leftOut.isEmpty()) {
        QStringList numbers;
        for (int n : day.leftOut) numbers << QString::number(n);
        io.out << "left out, still unposted: " << numbers.join(QStringLiteral(", ")) << '\n';
    }
    io.err << "kvadmin: " << clock.elapsed() << " ms\n";
    return 0;
}

// "opening-stock" on its own takes the opening stock back. Otherwise exactly one word that parses
// as a number names the journal voucher to take back; a missing word fails to parse and gives the
// usage error.
int runUnpost(const Args& args, Io& io)
{
    if (args.positional.size() == 1 && args.positional[0] == QLatin1String("opening-stock")) return openingStock(args, io, false);
    bool ok = false;
    const int number = args.positional.value(0).toInt(&ok);
    if (args.positional.size() != 1 || !ok) throw usageError(QStringLiteral("usage: kvadmin unpost NUMBER | unpost opening-stock"));
    auto s = openAdminSession(args);
    const accounting::PostResult r = accounting::unpostVoucher(*s, number);
    if (!r.ok) {
        io.err << "kvadmin: " << r.message << '\n';
        return 1;
    }
    io.out << "journal voucher " << number << " taken back; its receipts and payments are unposted\n";
    return 0;
}

} // namespace kv::cli
