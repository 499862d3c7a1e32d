// kvadmin print sales-invoice as a separate process over a demo data folder.
#include "KvadminRun.h"
#include "accounting/Notices.h"
#include "accounting/Posting.h"
#include "accounting/VoucherPrint.h"
#include "accounting/Vouchers.h"
#include "documents/AmountInWords.h"
#include "documents/DeliveryNote.h"
#include "documents/IssueVoucher.h"
#include "documents/PurchaseInvoice.h"
#include "documents/PurchaseOrder.h"
#include "documents/PurchasePrint.h"
#include "documents/Quotation.h"
#include "documents/ReturnVoucher.h"
#include "documents/SalesInvoice.h"
#include "support/FileFaults.h"
#include "support/TestDb.h"
#include "core/Session.h"
#include "db/Connection.h"
#include <QFileInfo>
#include <QRegularExpression>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace kv;

namespace {

using Result = test::Ran;

// Runs kvadmin as a child process with this process's environment minus the display platform
// variable. It returns what test::runKvadmin captured: the exit status and the out and err text
// that the checks below read.
Result kvadmin(const QStringList& args)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.remove(QStringLiteral("QT_QPA_PLATFORM")); // the command must manage without a display itself
    return test::runKvadmin(args, env);
}

// Saves one sales invoice through the same writer the screen uses and returns the number it was
// saved under, so the print test can ask kvadmin for that exact invoice. It needs an open session
// on a data folder that has item 10003 and account 120005.
int saveInvoice(core::Session& s)
{
    test::useSalesTestSettings(s);
    {
        db::Transaction tr(*s.MainDB);
        // Gives item 10003 fixed prices so the invoice line's amounts do not depend on what the
        // demo data holds.
        tr.execute(QStringLiteral("update STOCK set UPRICE = 100, UPRICEC = 110 where ITEMNO = '10003'"));
        // Sets CRLIMIT2 and ISACTIVE on customer 120005 before it is selected; selectCustomer
        // below is expected to accept the account with these values.
        tr.execute(QStringLiteral("update ACCT set CRLIMIT2 = 100000, ISACTIVE = 0 where ACCTNO = '120005'"));
        tr.commit();
    }
    documents::SalesInvoice inv(s);
    inv.header.TRDATE = QDate(2026, 3, 15);
    // EXPECT rather than ASSERT because gtest's fatal assertions can only be used in functions
    // returning void, and this one returns the invoice number.
    EXPECT_TRUE(inv.selectCustomer(QStringLiteral("120005")).ok);
    documents::SalesLine l;
    l.ITEMNO = QStringLiteral("10003");
    l.QTYSOLD = core::Qty::fromInt(2);
    EXPECT_TRUE(inv.postLine(0, l, {}).ok);
    EXPECT_TRUE(inv.checkSave().ok);
    db::Transaction tr(*s.MainDB);
    db::Query q(tr, QStringLiteral("execute procedure SPTRANS3"));
    q.execute();
    // The procedure's LINVSEL is taken as the last invoice number and the new invoice goes one
    // past it: LINVSEL 41 gives 42, and no row gives 1.
    const int number = (q.next() ? int(q.integer(QStringLiteral("LINVSEL"))) : 0) + 1;
    // The number is read and the invoice written in the same transaction, so both take effect in
    // the single commit below.
    documents::SalesInvoiceWriter w(s, inv);
    w.write(tr, number);
    tr.commit();
    return number;
}

TEST(PrintCommand, WritesThePdfAndRefusesWhatItCannotPrint)
{
    const test::DataFolder f = test::makeDataFolder(QStringLiteral("2026"), true);
    int number = 0;
    QString firmName, vatNumber;
    {
        // Scoped so that the session ends before any kvadmin process opens the same folder. The
        // firm's name and VAT number are copied out first, trimmed, for the checks on the printed
        // text.
        auto s = test::openSession(f);
        number = saveInvoice(*s);
        firmName = s->mFirmN.trimmed();
        vatNumber = s->cTaxCode.trimmed();
    }
    QTemporaryDir tmp;
    const QString pdf = tmp.filePath(QStringLiteral("inv.pdf"));
    // Appended to every kvadmin call so that the child process opens the same data folder and year
    // the invoice was saved in.
    const QStringList db{QStringLiteral("--data"), f.dir, QStringLiteral("--year"), f.year};

    const Result ok = kvadmin(QStringList{QStringLiteral("print"), QStringLiteral("sales-invoice"), QString::number(number),
                                       QStringLiteral("--pdf"), pdf} + db);
    // The status must be 0 before the file is read; on failure, err carries kvadmin's reason into
    // the test output.
    ASSERT_EQ(ok.status, 0) << ok.err.toStdString();
    QFile file(pdf);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // Every PDF file starts with the five bytes %PDF-, so this shows the output is a PDF and not
    // some other kind of file.
    EXPECT_TRUE(file.read(5) == "%PDF-");
    // The demo firm prints on pre-printed stationery; its PDF carries the seller's name and VAT number.
    ASSERT_FALSE(firmName.isEmpty());
    ASSERT_FALSE(vatNumber.isEmpty());
    QProcess text;
    // With "-" as its output, pdftotext writes the extracted text to standard output, which is
    // read below. This needs pdftotext on the PATH; the wait is bounded at 60 seconds.
    text.start(QStringLiteral("pdftotext"), {pdf, QStringLiteral("-")});
    ASSERT_TRUE(text.waitForFinished(60000));
    const QString printed = QString::fromUtf8(text.readAllStandardOutput());
    EXPECT_TRUE(printed.contains(firmName)) << printed.toStdString();
    EXPECT_TRUE(printed.contains(vatNumber)) << printed.toStdString();

    struct Case {
        const char* what;
        QString number, pdf;
        const char* message;
    };
    // Each refusal must exit non-zero, name its reason on err and leave no file at the path it was
    // given. One case asks for a number 100 past the saved invoice; the other asks for a path
    // whose folders do not exist.
    const Case failures[] = {
        {"no such invoice", QString::number(number + 100), tmp.filePath(QStringLiteral("none.pdf")), "no sales invoice"},
        {"unwritable file", QString::number(number), tmp.filePath(QStringLiteral("missing/dir/inv.pdf")), "cannot write"},
    };
    for (const Case& c : failures) {
        SCOPED_TRACE(c.what);
        const Result r = kvadmin(QStringList{QStringLiteral("print"), QStringLiteral("sales-invoice"), c.number,
                                          QStringLiteral("--pdf"), c.pdf} + db);
        EXPECT_NE(r.status, 0);
        EXPECT_TRUE(r.err.contains(QLatin1String(c.message))) << r.err.toStdString();
        // A refused print must not leave an empty or partial PDF behind.
        EXPECT_FALSE(QFileInfo::exists(c.pdf));
    }

    // A device takes the PDF where it is and is never replaced by a file; one that is full is a
    // failure, not "printed".
    for (const auto& [device, status] : {std::pair{"null", 0}, std::pair{"full", 1}}) {
        SCOPED_TRACE(device);
        // The node for this device kind. The expected status is 0 for the null device, which
        // swallows the PDF, and 1 for the full device, whose writes fail.
        const QString path = test::deviceNode(device);
        if (path.isEmpty())
            continue; // no device node that is safe to write
        const Result r = kvadmin(QStringList{QStringLiteral("print"), QStringLiteral("sales-invoice"), QString::number(number),
                                          QStringLiteral("--pdf"), path} + db);
        // With status 0, out must say "printed" and err must lack "No space left". With status 1
        // it is the other way round: the system's out-of-space message reaches err and nothing
        // claims to have printed.
        EXPECT_EQ(r.status, status) << r.err.toStdString();
        EXPECT_EQ(r.out.contains(QLatin1String("printed")), status == 0) << r.out.toStdString();
        EXPECT_EQ(r.err.contains(QLatin1String("No space left")), status == 1) << r.err.toStdString();
        // The path is still a character device afterwards, so kvadmin wrote into the device rather
        // than replacing it with a regular file.
        EXPECT_TRUE(test::isCharDevice(path));
    }
}

// A purchase invoice prints on the compact document layout under its own title, with the supplier,
// the landed costs and the total in words, and no tax-invoice QR code of ours.
TEST(PrintCommand, PrintsAPurchaseInvoice)
{
    const test::DataFolder f = test::makeDataFolder(QStringLiteral("2026"), true);
    QString supplier;
    {
        auto s = test::openSession(f);
        test::useSalesTestSettings(*s);
        // A VAT rate of 15 on the session; the 103.50 expected in the printout depends on it.
        s->mVatTx = 15;
        s->gAcct2 = QStringLiteral("130001");
        documents::PurchaseInvoice inv(*s);
        inv.header.TRDATE = QDate(2026, 3, 15);
        ASSERT_TRUE(inv.selectSupplier(QStringLiteral("200001")).ok);
        // The supplier's name as the invoice header holds it after selection, kept so it can be
        // looked for in the extracted text.
        supplier = inv.header.SUPPNAME;
        documents::PurchaseLine l;
        l.ITEMNO = QStringLiteral("10003");
        l.QTYIN = core::Qty::fromInt(3);
        // 3 units at 30 make 90 before tax; 15 percent of that is 13.50, which gives the 103.50
        // total expected below along with its amount in words.
        l.UCOST = core::Price::fromInt(30);
        ASSERT_TRUE(inv.postLine(0, l, {}).ok);
        ASSERT_TRUE(inv.checkSave().ok);
        db::Transaction tr(*s->MainDB);
        documents::PurchaseInvoiceWriter w(*s, inv);
        // Saved as number 900 in the transaction that later also takes order 901, so both are
        // committed together.
        w.write(tr, 900);
        // And an order with a note, which prints where the amount in words goes.
        documents::PurchaseOrder order(*s);
        order.header.TRDATE = QDate(2026, 3, 15);
        ASSERT_TRUE(order.selectAccount(QStringLiteral("200001")).ok);
        order.header.NOTES = QStringLiteral("التسليم خلال أسبوع");
        // The order's single line is added directly, so recomputeTotals must run before the
        // writer. The 90.00 looked for in its printout is 3 × 30.
        order.lines.append({1, QStringLiteral("10003"), 0, 1, core::Qty::fromInt(3), core::Price::fromInt(30)});
        order.recomputeTotals();
        documents::PurchaseOrderWriter ow(*s, order);
        ow.write(tr, 901);
        tr.commit();
    }
    QTemporaryDir tmp;
    const QString pdf = tmp.filePath(QStringLiteral("p.pdf"));
    const QStringList db{QStringLiteral("--data"), f.dir, QStringLiteral("--year"), f.year};
    const Result ok = kvadmin(QStringList{QStringLiteral("print"), QStringLiteral("purchase-invoice"), QStringLiteral("900"),
                                       QStringLiteral("--pdf"), pdf} + db);
    ASSERT_EQ(ok.status, 0) << ok.err.toStdString();
    QProcess text;
    text.start(QStringLiteral("pdftotext"), {pdf, QStringLiteral("-")});
    ASSERT_TRUE(text.waitForFinished(60000));
    // pdftotext marks the direction of each run and spaces a number in Arabic text its own way;
    // the words are what count here.
    const auto bare = [](QString t) {
        // Strips whitespace and the Unicode direction marks, embeddings, overrides and isolates.
        // It is applied both to the extracted text and to each expected string, so the two are
        // compared on their letters and digits alone.
        return t.remove(QRegularExpression(QStringLiteral("[\\s\\x{200E}\\x{200F}\\x{202A}-\\x{202E}\\x{2066}-\\x{2069}]")));
    };
    const QString printed = bare(QString::fromUtf8(text.readAllStandardOutput()));
    // The title of the purchase printout, the supplier, the total and the total in words must each
    // appear.
    for (const QString& expected : {documents::text::purchasePrintTitle(), supplier, QStringLiteral("103.50"),
                                    QStringLiteral("فقط مائة وثلاثة ريال و 50 هللة")})
        EXPECT_TRUE(printed.contains(bare(expected))) << expected.toStdString() << "\n" << printed.toStdString();
    const QString orderPdf = tmp.filePath(QStringLiteral("o.pdf"));
    const Result order = kvadmin(QStringList{QStringLiteral("print"), QStringLiteral("purchase-order"), QStringLiteral("901"),
                                          QStringLiteral("--pdf"), orderPdf} + db);
    ASSERT_EQ(order.status, 0) << order.err.toStdString();
    QProcess orderText;
    orderText.start(QStringLiteral("pdftotext"), {orderPdf, QStringLiteral("-")});
    ASSERT_TRUE(orderText.waitForFinished(60000));
    const QString orderPrinted = bare(QString::fromUtf8(orderText.readAllStandardOutput()));
    for (const QString& expected : {documents::text::orderPrintTitle(), QStringLiteral("التسليم خلال أسبوع"), QStringLiteral("90.00")})
        EXPECT_TRUE(orderPrinted.contains(bare(expected))) << expected.toStdString() << "\n" << orderPrinted.toStdString();

    // No purchase invoice 999 was written, so the command must fail and name the number it could
    // not find.
    const Result none = kvadmin(QStringList{QStringLiteral("print"), QStringLiteral("purchase-invoice"), QStringLiteral("999"),
                                         QStringLiteral("--pdf"), tmp.filePath(QStringLiteral("n.pdf"))} + db);
    EXPECT_NE(none.status, 0);
    EXPECT_TRUE(none.err.contains(QStringLiteral("no purchase invoice 999"))) << none.err.toStdString();
}

// The other documents print under their own titles, with their words.
TEST(PrintCommand, PrintsIssueVouchersQuotationsAndDeliveryNotes)
{
    const test::DataFolder f = test::makeDataFolder(QStringLiteral("2026"), true);
    {
        auto s = test::openSession(f);
        test::useSalesTestSettings(*s);
        s->mVatTx = 15;
        db::Transaction tr(*s->MainDB);
        // Item 10002 gets a cost of 10 and a price of 20, which fixes the amounts worded in the
        // cases below. The issue is 2 × 10 = 20, the quotation 3 × 20 = 60 plus 15 percent = 69,
        // and the delivery note 4 × 20 = 80.
        tr.execute(QStringLiteral("update STOCK set QUNITS = 1, UCOST = 10, UPRICE = 20 where ITEMNO = '10002'"));
        documents::IssueVoucher v(*s);
        ASSERT_TRUE(v.selectDebitAccount(QStringLiteral("200001")).ok);
        v.header.ACCTNO2 = QStringLiteral("130002");
        v.lines.append({1, QStringLiteral("10002"), 0, 1, core::Qty::fromInt(2), core::Qty::fromInt(2), core::Price::fromInt(10)});
        v.recomputeTotals();
        // Each writer is a temporary that writes its document under the given number in tr; 801 to
        // 803 are committed together.
        documents::IssueVoucherWriter(*s, v).write(tr, 801);
        documents::Quotation q(*s);
        q.lines.append({1, QStringLiteral("10002"), 0, 1, core::Qty::fromInt(3), core::Price::fromInt(20)});
        q.recomputeTotals();
        documents::QuotationWriter(*s, q).write(tr, 802);
        documents::DeliveryNote n(*s);
        n.lines.append({1, QStringLiteral("10002"), 0, 1, core::Qty::fromInt(4), core::Price::fromInt(20)});
        n.recomputeTotals();
        documents::DeliveryNoteWriter(*s, n).write(tr, 803);
        // UPRICEC is set to 0 in the same transaction, before the return is built. The return's
        // expected 46 is 2 × 20 plus 15 percent.
        tr.execute(QStringLiteral("update STOCK set UPRICEC = 0 where ITEMNO = '10002'"));
        tr.commit();
        // A return typed by hand, at the item's price as committed.
        s->gQRetInv = QStringLiteral("F");
        documents::ReturnVoucher r(*s);
        r.header.TRDATE = QDate(2026, 3, 1);
        ASSERT_TRUE(r.selectAccount(QStringLiteral("120004")).ok);
        documents::ReturnLine rl;
        rl.ITEMNO = QStringLiteral("10002");
        rl.QTYRET = core::Qty::fromInt(2);
        // The index that appendLine returns is the line that postLine fills.
        ASSERT_TRUE(r.postLine(r.appendLine(), rl, {}).ok);
        // The return is written in a transaction of its own, after the first transaction has been
        // committed.
        db::Transaction rt(*s->MainDB);
        documents::ReturnVoucherWriter(*s, r).write(rt, 804);
        rt.execute(QStringLiteral("update TRANS4 set TRTIME = null where INVRET = 804")); // saved before times were kept
        rt.commit();
    }
    QTemporaryDir tmp;
    const QStringList db{QStringLiteral("--data"), f.dir, QStringLiteral("--year"), f.year};
    const auto bare = [](QString t) {
        return t.remove(QRegularExpression(QStringLiteral("[\\s\\x{200E}\\x{200F}\\x{202A}-\\x{202E}\\x{2066}-\\x{2069}]")));
    };
    const struct {
        const char* kind;
        const char* number;
        QString title, words;
    } cases[] = {
        {"issue", "801", documents::text::issuePrintTitle(), QStringLiteral("فقط عشرون ريال")},
        {"quotation", "802", documents::text::quotationTerms(), QStringLiteral("فقط تسعة وستون ريال")},
        {"delivery-note", "803", documents::text::deliveryTerms(), QStringLiteral("فقط ثمانون ريال")},
        {"return", "804", documents::text::fromInvoice(), QStringLiteral("فقط ستة وأربعون ريال")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.kind);
        // Each kind writes its own PDF named after it, so the cases do not read one another's
        // output.
        const QString pdf = tmp.filePath(QString::fromLatin1(c.kind) + QStringLiteral(".pdf"));
        const Result r = kvadmin(QStringList{QStringLiteral("print"), QString::fromLatin1(c.kind), QString::fromLatin1(c.number),
                                          QStringLiteral("--pdf"), pdf} + db);
        ASSERT_EQ(r.status, 0) << r.err.toStdString();
        QProcess text;
        text.start(QStringLiteral("pdftotext"), {pdf, QStringLiteral("-")});
        ASSERT_TRUE(text.waitForFinished(60000));
        const QString printed = bare(QString::fromUtf8(text.readAllStandardOutput()));
        // Both the title and the amount in words are compared after bare has been applied to both
        // sides.
        EXPECT_TRUE(printed.contains(bare(c.title))) << printed.toStdString();
        EXPECT_TRUE(printed.contains(bare(c.words))) << printed.toStdString();
    }
    // Printing the return stamped it with the time.
    auto s = test::openSession(f);
    // TRTIME was cleared when the return was saved, so finding exactly one row with a time now
    // shows that printing set it.
    EXPECT_EQ(test::scalarText(*s->MainDB, QStringLiteral("select count(*) from TRANS4 where INVRET = 804 and TRTIME is not null")),
              QStringLiteral("1"));
}

// Receipts and payments on each of their forms, a notice and a journal voucher: each printout
// carries its title, its parties and its amount in words; the small forms written to a file keep
// their captions, and a payment's small form shows the line asked for.
TEST(PrintCommand, PrintsReceiptsPaymentsNoticesAndJournalVouchers)
{
    const test::DataFolder f = test::makeDataFolder(QStringLiteral("2026"), true);
    const QDate day(2026, 3, 9);
    int journal = 0;
    QString payer, firstPaid, secondPaid;
    {
        auto s = test::openSession(f);
        s->vAdmin = QStringLiteral("SV");
        accounting::ReceiptEntry r(*s);
        r.receipt.TRDATE = day;
        ASSERT_TRUE(r.selectPayer(QStringLiteral("120004")).ok);
        // The amounts are parsed from text, so their fractional parts are exact: 1500.50 for the
        // receipt, 500.25 for the payment and 250.50 for the notice.
        r.receipt.CR = core::Money::parse(u"1500.50").value();
        r.receipt.DESCR = QStringLiteral("دفعة على الحساب");
        accounting::PaymentEntry p(*s);
        p.payment.TRDATE = day;
        p.payment.DR = core::Money::parse(u"500.25").value();
        p.payment.DESC2 = QStringLiteral("مصروفات آذار");
        p.appendLine();
        // The payment's two lines, 300 and 200.25, add up to the 500.25 set as its DR; checkSave
        // is asserted only after both lines are posted.
        ASSERT_TRUE(p.postLine(0, {1, QStringLiteral("610001"), core::Money::fromInt(300), QStringLiteral("نقل"), 0}).ok);
        p.appendLine();
        ASSERT_TRUE(p.postLine(1, {2, QStringLiteral("200001"), core::Money::parse(u"200.25").value(), QStringLiteral("دفعة"), 0}).ok);
        ASSERT_TRUE(p.checkSave().ok);
        accounting::NoticeEntry n(*s);
        n.notice.TRDATE = day;
        ASSERT_TRUE(n.selectAccount(QStringLiteral("120004")).ok);
        n.notice.CR = core::Money::parse(u"250.50").value();
        db::Transaction tr(*s->MainDB);
        // The three vouchers are written in one transaction as 900, 901 and 902, all dated the
        // same day.
        accounting::ReceiptWriter(*s, r).write(tr, 900);
        accounting::PaymentWriter(*s, p).write(tr, 901);
        accounting::NoticeWriter(*s, n).write(tr, 902);
        tr.commit();
        // The day's receipts are listed and posted as one journal voucher. Its number is kept for
        // the journal case, whose printout must show the payer and 1500.50.
        const accounting::PostResult posted =
            accounting::postDay(*s, accounting::listDay(*s, accounting::PostingKind::Receipts, day));
        ASSERT_TRUE(posted.ok) << posted.message.toStdString();
        journal = posted.number;
        // Account names are read from the database, so the checks follow whatever names the demo
        // data gives these accounts.
        payer = test::scalarText(*s->MainDB, QStringLiteral("select ACCTNAME from ACCT where ACCTNO = '120004'"));
        firstPaid = test::scalarText(*s->MainDB, QStringLiteral("select ACCTNAME from ACCT where ACCTNO = '610001'"));
        secondPaid = test::scalarText(*s->MainDB, QStringLiteral("select ACCTNAME from ACCT where ACCTNO = '200001'"));
    }
    QTemporaryDir tmp;
    const QStringList db{QStringLiteral("--data"), f.dir, QStringLiteral("--year"), f.year};
    const auto bare = [](QString t) {
        return t.remove(QRegularExpression(QStringLiteral("[\\s\\x{200E}\\x{200F}\\x{202A}-\\x{202E}\\x{2066}-\\x{2069}]")));
    };
    // amountPhrase gives the expected words for each amount, so these cases follow its wording
    // rather than fixed text.
    const QString receiptWords = documents::amountPhrase(core::Money::parse(u"1500.50").value());
    const QString paymentWords = documents::amountPhrase(core::Money::parse(u"500.25").value());
    const struct {
        const char* what;
        QStringList args;
        QStringList present, absent;
    } cases[] = {
        {"receipt a4", {QStringLiteral("receipt"), QStringLiteral("900")},
         {accounting::text::receiptTitle(), payer, receiptWords, QStringLiteral("1500.50"), QStringLiteral("امـين الصـندوق")}, {}},
        {"receipt pre-printed, to a file", {QStringLiteral("receipt"), QStringLiteral("900"), QStringLiteral("--form"), QStringLiteral("preprinted")},
         {accounting::text::receiptTitle(), QStringLiteral("اسـتلمنا من المكرم/"), QStringLiteral("مبـلغ وقـدره"), receiptWords},
         {QStringLiteral("امـين الصـندوق")}},
        {"payment a4", {QStringLiteral("payment"), QStringLiteral("901")},
         {accounting::text::paymentA4Title(), QStringLiteral("حـسـابات المسـتفيدين"), firstPaid, secondPaid, QStringLiteral("200.25"),
          QStringLiteral("500.25"), paymentWords, QStringLiteral("مصروفات آذار")},
         {}},
        {"payment blank, second line", {QStringLiteral("payment"), QStringLiteral("901"), QStringLiteral("--form"), QStringLiteral("blank"),
                                        QStringLiteral("--line"), QStringLiteral("2")},
         {accounting::text::paymentTitle(), QStringLiteral("صـرفنا للمكرم/"), secondPaid, paymentWords}, {firstPaid}},
        {"notice", {QStringLiteral("notice"), QStringLiteral("902")},
         {accounting::text::noticeTitle(), payer, QStringLiteral("مائتا وخمسون و 50 هللة"), QStringLiteral("250.50")},
         {QStringLiteral("ريال")}},
        {"journal", {QStringLiteral("journal"), QString::number(journal)},
         {accounting::text::journalTitle(), payer, QStringLiteral("1500.50")}, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const QString pdf = tmp.filePath(QStringLiteral("v.pdf"));
        // One path is reused for every case, so it is deleted first; otherwise an earlier case's
        // PDF could pass a case that wrote nothing.
        QFile::remove(pdf);
        // The argument order is: print, then the case's own arguments, then --pdf with the path,
        // then the data folder and year.
        const Result r = kvadmin(QStringList{QStringLiteral("print")} + c.args + QStringList{QStringLiteral("--pdf"), pdf} + db);
        ASSERT_EQ(r.status, 0) << r.err.toStdString();
        QProcess text;
        text.start(QStringLiteral("pdftotext"), {pdf, QStringLiteral("-")});
        ASSERT_TRUE(text.waitForFinished(60000));
        const QString printed = bare(QString::fromUtf8(text.readAllStandardOutput()));
        for (const QString& t : c.present) EXPECT_TRUE(printed.contains(bare(t))) << t.toStdString() << "\n" << printed.toStdString();
        for (const QString& t : c.absent) EXPECT_FALSE(printed.contains(bare(t))) << t.toStdString();
    }
    // An unknown --form value must fail, with a message naming the option.
    const Result badForm = kvadmin(QStringList{QStringLiteral("print"), QStringLiteral("receipt"), QStringLiteral("900"),
                                               QStringLiteral("--form"), QStringLiteral("letter"), QStringLiteral("--pdf"),
                                               tmp.filePath(QStringLiteral("x.pdf"))} + db);
    EXPECT_NE(badForm.status, 0);
    EXPECT_TRUE(badForm.err.contains(QStringLiteral("--form"))) << badForm.err.toStdString();
    // A line the payment (of two lines) does not have prints nothing, rather than a form without
    // its account or with the first line's.
    const struct {
        const char* line;
        int status;
        const char* says;
    } badLines[] = {{"0", 2, "--line is a line number from 1, not \"0\""},
                    {"two", 2, "--line is a line number from 1, not \"two\""},
                    {"3", 1, "payment voucher 901 has 2 lines: there is no line 3"},
                    {"999", 1, "there is no line 999"}};
    for (const auto& b : badLines) {
        SCOPED_TRACE(b.line);
        const QString pdf = tmp.filePath(QStringLiteral("line.pdf"));
        const Result r = kvadmin(QStringList{QStringLiteral("print"), QStringLiteral("payment"), QStringLiteral("901"),
                                             QStringLiteral("--form"), QStringLiteral("blank"), QStringLiteral("--line"),
                                             QString::fromLatin1(b.line), QStringLiteral("--pdf"), pdf} + db);
        // Status 2 is for a --line value that is not a whole number from 1. Status 1 is for a
        // number past the payment's two lines; its message gives either the line count or the
        // missing line.
        EXPECT_EQ(r.status, b.status);
        EXPECT_TRUE(r.err.contains(QString::fromLatin1(b.says))) << r.err.toStdString();
        // No PDF is left behind for any refused line.
        EXPECT_FALSE(QFile::exists(pdf));
    }
    // Journal 9999 was never posted, so the command fails and names the number.
    const Result none = kvadmin(QStringList{QStringLiteral("print"), QStringLiteral("journal"), QStringLiteral("9999"),
                                            QStringLiteral("--pdf"), tmp.filePath(QStringLiteral("y.pdf"))} + db);
    EXPECT_NE(none.status, 0);
    EXPECT_TRUE(none.err.contains(QStringLiteral("no journal voucher 9999"))) << none.err.toStdString();
}

} // namespace
