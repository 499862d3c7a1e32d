// Documents dated after today: one date typed wrong would make every document of the days before
// it back-dated. The screens' save takes it only when the user confirms it, the import only with
// --allow-future; and the back-dating refusal names the latest document's date.
#include "KvadminRun.h"
#include "accounting/Notices.h"
#include "accounting/Vouchers.h"
#include "admin/DocumentImport.h"
#include "core/Session.h"
#include "core/Startup.h"
#include "db/Connection.h"
#include "documents/DocumentKind.h"
#include "documents/Fields.h"
#include "documents/Workflow.h"
#include "support/TestDb.h"
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace kv;

namespace {

// The server's "today" in these tests, whatever day they run: mid-June of the current year.
const QDate kToday(QDate::currentDate().year(), 6, 15);
const QDate kAhead = kToday.addDays(12);

class DocumentDates : public ::testing::Test {
protected:
    void SetUp() override
    {
        folder_ = std::make_unique<test::DataFolder>(test::makeDataFolder(QString::number(kToday.year()), true));
        {
            auto main = db::Connection::open({QString(), folder_->mainDb(), {}, {}});
            db::Transaction tr(*main);
            // Dates as typed (the future check is not a back-dating one), back-dating refused for
            // purchases and sales, returns typed by hand.
            tr.execute(QStringLiteral("update FIRM set DQIN = 'F', DQSLD = 'F', DQOUT = 'T', DQRET = 'T', DRVNO = 'T',"
                                      " DPVNO = 'T', DNOTC = 'T', QRETINV = 'F', XQSEL = 'F', XQISS = 'F'"));
            tr.commit();
        }
        auto s = test::openSession(*folder_);
        db::Transaction tr(*s->MainDB);
        tr.execute(QStringLiteral("alter procedure SPCDATE returns (CDATE date, CTIME time) as begin"
                                  " CDATE = date '%1'; CTIME = current_time; end").arg(kToday.toString(Qt::ISODate)));
        // The demo's documents run up to the real today: those after kToday go.
        const char* const docs[][3] = {{"TRANS1", "TRANS1D", "INVIN"}, {"TRANS2", "TRANS2D", "INVOUT"},
                                       {"TRANS3", "TRANS3D", "INVSEL"}, {"TRANS4", "TRANS4D", "INVRET"},
                                       {"PAID", "PAIDD", "PVNO"},     {"RECPT", nullptr, "RVNO"}};
        for (const auto& d : docs) {
            const QString after = QStringLiteral("select %1 from %2 where TRDATE > '%3'")
                                      .arg(QLatin1String(d[2]), QLatin1String(d[0]), kToday.toString(Qt::ISODate));
            if (d[1]) tr.execute(QStringLiteral("delete from %1 where %2 in (%3)").arg(QLatin1String(d[1]), QLatin1String(d[2]), after));
            tr.execute(QStringLiteral("delete from %1 where %2 in (%3)").arg(QLatin1String(d[0]), QLatin1String(d[2]), after));
        }
        tr.execute(QStringLiteral("update ACCT set CRLIMIT2 = 0, ISACTIVE = 0"));
        tr.execute(QStringLiteral("update STOCK set QUNITS = 1, UPRICE = 10, UPRICEC = 10, UCOST = 4, ONHAND = 100"
                                  " where ITEMNO = '10002'"));
        tr.commit();

        session = test::openSession(*folder_);
        core::Startup st(*session);
        st.loadFirmSettings();
        st.computeLTrDate();
        session->msg.load(0);
        session->vAdmin = QStringLiteral("SV");
        session->UNM = QStringLiteral("kvadmin");
        ASSERT_LE(session->LTrDate, kToday);
    }
    QString value(const QString& sql) { return test::scalarText(*session->MainDB, sql); }
    static QString ahead() { return documents::text::dateAfterToday() + QStringLiteral(": ") + kAhead.toString(QStringLiteral("yyyy/MM/dd")); }

    std::unique_ptr<test::DataFolder> folder_;
    std::unique_ptr<core::Session> session;
};

} // namespace

// The receipt of the report: 12 days ahead, refused until the user confirms it; then the latest
// document date is its date, and a purchase dated today is refused with that date in the message.
TEST_F(DocumentDates, ADateAfterTodayIsSavedOnlyWhenTheUserConfirmsIt)
{
    // Every kind's save: after today only when allowed; today and the days before as they were.
    for (const documents::DocumentKind* k : documents::allKinds()) {
        SCOPED_TRACE(k->englishName.toStdString());
        EXPECT_EQ(documents::checkDocumentDate(*session, *k, kAhead).message, ahead());
        EXPECT_TRUE(documents::checkDocumentDate(*session, *k, kAhead, true).done);
        EXPECT_TRUE(documents::checkDocumentDate(*session, *k, kToday).done);
    }

    documents::Workflow flow(*session, documents::receiptKind());
    flow.open();
    ASSERT_TRUE(flow.insert().done);
    EXPECT_EQ(flow.entry().date, kToday);
    accounting::ReceiptEntry e(*session);
    e.receipt.RVNO = flow.entry().number;
    ASSERT_TRUE(e.selectPayer(QStringLiteral("120004")).ok);
    e.receipt.CR = core::Money::fromInt(500);
    e.receipt.TRDATE = kAhead;
    ASSERT_TRUE(e.checkSave().ok);
    flow.entry().number = e.receipt.RVNO;
    flow.entry().date = kAhead;
    accounting::ReceiptWriter w(*session, e);
    const documents::SaveResult refused = flow.save(w);
    EXPECT_EQ(refused.status, documents::SaveStatus::Refused);
    EXPECT_EQ(refused.message, ahead());
    EXPECT_EQ(refused.field, QStringLiteral("TRDATE"));
    EXPECT_EQ(value(QStringLiteral("select count(*) from RECPT where TRDATE > '%1'").arg(kToday.toString(Qt::ISODate))), QStringLiteral("0"));
    EXPECT_LE(session->LTrDate, kToday);
    // Nothing stands in the way of today's documents, on the screens or through the import.
    EXPECT_TRUE(documents::checkDocumentDate(*session, documents::purchaseInvoiceKind(), kToday).done);
    const admin::DocumentImportResult quotation = admin::importDocuments(
        *session, admin::DocumentFile::Quotation, QByteArray("DOC,ACCTNO,ITEMNO,QTYREQ\nQ,120004,10002,1\n"));
    EXPECT_TRUE(quotation.ok) << (quotation.problems.empty() ? quotation.error : quotation.problems[0].reason).toStdString();

    // Confirmed for another date, the save still refuses this one.
    flow.entry().confirmedAfterToday = kAhead.addDays(1);
    EXPECT_EQ(flow.save(w).message, ahead());
    flow.entry().confirmedAfterToday = kAhead;
    const documents::SaveResult saved = flow.save(w);
    ASSERT_TRUE(saved.ok()) << saved.message.toStdString();
    EXPECT_EQ(value(QStringLiteral("select TRDATE from RECPT where RVNO = %1").arg(saved.number)), kAhead.toString(Qt::ISODate));
    EXPECT_EQ(session->LTrDate, kAhead);

    // From now on today is back-dated where a kind refuses that: the message says since when.
    const QString backDated = session->msg.mNoTrN + QStringLiteral(" - تاريخ آخر معاملة: ") + kAhead.toString(QStringLiteral("yyyy/MM/dd"));
    EXPECT_EQ(documents::backDatedText(*session), backDated);
    EXPECT_EQ(documents::checkDocumentDate(*session, documents::purchaseInvoiceKind(), kToday).message, backDated);
    const admin::DocumentImportResult late = admin::importDocuments(
        *session, admin::DocumentFile::Quotation, QByteArray("DOC,ACCTNO,ITEMNO,QTYREQ\nQ,120004,10002,1\n"));
    ASSERT_EQ(late.problems.size(), 1u);
    EXPECT_EQ(late.problems[0].reason, backDated);
}

// Every kind the import dates: after today refused and the row named, unless allowed; kvadmin
// takes --allow-future for documents only.
TEST_F(DocumentDates, TheImportTakesADateAfterTodayOnlyWhenAllowed)
{
    using F = admin::DocumentFile;
    const QString d = kAhead.toString(Qt::ISODate);
    const std::pair<F, QString> files[] = {
        {F::Sales, QStringLiteral("DOC,TRDATE,ACCTNO,ITEMNO,QTYSOLD\nS,%1,120004,10002,1\n").arg(d)},
        {F::Purchase, QStringLiteral("DOC,TRDATE,ACCTNO,ITEMNO,QTYIN,UCOST\nP,%1,200003,10002,1,5\n").arg(d)},
        {F::Issue, QStringLiteral("DOC,TRDATE,ACCTNO,ITEMNO,QTYOUT\nI,%1,200003,10002,1\n").arg(d)},
        {F::Return, QStringLiteral("DOC,TRDATE,ACCTNO,ITEMNO,QTYRET\nR,%1,120004,10002,1\n").arg(d)},
        {F::Receipt, QStringLiteral("DOC,TRDATE,ACCTNO,CR\nC,%1,120004,5\n").arg(d)},
        {F::Payment, QStringLiteral("DOC,TRDATE,ACCTNO,DR\nV,%1,200003,5\n").arg(d)},
        {F::Notice, QStringLiteral("DOC,TRDATE,ACCTNO,DR\nT,%1,120004,5\n").arg(d)},
    };
    for (const auto& [file, csv] : files) {
        SCOPED_TRACE(csv.toStdString());
        const admin::DocumentImportResult refused = admin::importDocuments(*session, file, csv.toUtf8());
        EXPECT_FALSE(refused.ok);
        ASSERT_EQ(refused.problems.size(), 1u) << refused.error.toStdString();
        EXPECT_EQ(refused.problems[0].line, 2);
        EXPECT_EQ(refused.problems[0].reason, ahead());
        const admin::DocumentImportResult allowed = admin::importDocuments(*session, file, csv.toUtf8(), true);
        EXPECT_TRUE(allowed.ok) << (allowed.problems.empty() ? allowed.error : allowed.problems[0].reason).toStdString();
    }
    const QString ahead = kAhead.toString(Qt::ISODate);
    EXPECT_EQ(value(QStringLiteral("select (select count(*) from TRANS3 where TRDATE = '%1') + (select count(*) from TRANS1 where TRDATE = '%1')"
                                   " + (select count(*) from TRANS2 where TRDATE = '%1') + (select count(*) from TRANS4 where TRDATE = '%1')"
                                   " + (select count(*) from RECPT where TRDATE = '%1') + (select count(*) from PAID where TRDATE = '%1')"
                                   " + (select count(*) from NOTICE where TRDATE = '%1') from RDB$DATABASE").arg(ahead)),
              QStringLiteral("7"));

    // kvadmin opens the databases itself: the embedded engine lets one process at a time.
    session.reset();
    QTemporaryDir tmp;
    const QString path = tmp.filePath(QStringLiteral("receipts.csv"));
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(QStringLiteral("DOC,TRDATE,ACCTNO,CR\nC,%1,120004,7\n").arg(kAhead.addDays(1).toString(Qt::ISODate)).toUtf8());
    }
    const QStringList import = {QStringLiteral("import"), QStringLiteral("documents"), QStringLiteral("receipt"), path,
                                QStringLiteral("--data"), folder_->dir};
    const test::Ran no = test::runKvadmin(import);
    EXPECT_EQ(no.status, 1);
    EXPECT_TRUE(no.err.contains(path + QStringLiteral(":2: ") + documents::text::dateAfterToday())) << no.err.toStdString();
    const test::Ran yes = test::runKvadmin(import + QStringList{QStringLiteral("--allow-future")});
    EXPECT_EQ(yes.status, 0) << yes.err.toStdString();
    EXPECT_EQ(test::scalarText(*test::openSession(*folder_)->MainDB, QStringLiteral("select count(*) from RECPT where CR = 7")),
              QStringLiteral("1"));
    const test::Ran items = test::runKvadmin({QStringLiteral("import"), QStringLiteral("items"), path, QStringLiteral("--allow-future"),
                                              QStringLiteral("--data"), folder_->dir});
    EXPECT_EQ(items.status, 2);
    EXPECT_TRUE(test::runKvadmin({QStringLiteral("help"), QStringLiteral("import")}).out.contains(QStringLiteral("--allow-future")));
}
