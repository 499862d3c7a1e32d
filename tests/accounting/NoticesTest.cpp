// Debit and credit notices through the entry workflow over the demo firm: their checks, the
// account's totals changed with the notice and back with its delete, opening balances kept, and a
// back-dated notice deleted only by the administrator.
#include "accounting/Notices.h"
#include "documents/DocumentKind.h"
#include "documents/DocumentsFixture.h"
#include "documents/Workflow.h"
#include "masters/AccountTotals.h"
#include <gtest/gtest.h>

using namespace kv;
using accounting::NoticeEntry;
using test::money;

namespace {

// Fixture over the demo folder. The suite adds notice 1 once, an opening balance of 40 debit on
// account 120004, and raises that account's DR by the same 40. That keeps ACCT in step with the
// notices on file, which the offTheRule assertions check before any notice is saved.
class Notices : public test::DemoFolderTest {
protected:
    static void SetUpTestSuite()
    {
        makeFolder({"insert into NOTICE (NOTENO, TRDATE, ACCTNO, DR, CR, DESCR, OBAL) values"
                    " (1, '2026-01-01', '120004', 40, 0, 'رصيد افتتاحي', 1)",
                    "update ACCT set DR = DR + 40 where ACCTNO = '120004'"});
    }
    void SetUp() override
    {
        // The base setup runs first so that session exists. Then gNNotc, gDNotc and vAdmin are set
        // again for each test, because the delete test switches vAdmin to OP and back, and one
        // test's settings must not leak into the next.
        DemoFolderTest::SetUp();
        session->gNNotc = QStringLiteral("F");
        session->gDNotc = QStringLiteral("T");
        session->vAdmin = QStringLiteral("SV");
    }
    // Builds an unsaved notice on the fixed invoice date with the given account and debit and
    // credit amounts. Amounts are passed as text through money, so cases can write values such as
    // "-10" directly.
    std::unique_ptr<NoticeEntry> notice(const char* acct, const char* dr, const char* cr)
    {
        auto e = std::make_unique<NoticeEntry>(*session);
        e->notice.TRDATE = test::kInvoiceDate;
        e->notice.ACCTNO = QString::fromLatin1(acct);
        e->notice.DR = money(dr);
        e->notice.CR = money(cr);
        e->notice.DESCR = QStringLiteral("تسوية");
        return e;
    }
    // Saves the way the screen does: open the workflow, insert a new entry, copy the notice's date
    // onto the workflow entry, then save through a NoticeWriter built on e. The SaveResult carries
    // the number given or the refusal message.
    documents::SaveResult save(NoticeEntry& e)
    {
        documents::Workflow flow(*session, documents::noticeKind());
        flow.open();
        EXPECT_TRUE(flow.insert().done);
        flow.entry().date = e.notice.TRDATE;
        accounting::NoticeWriter w(*session, e);
        return flow.save(w);
    }
    // Deletes by first viewing the notice so it becomes the workflow's current entry, then
    // removing it through a NoticeWriter built without an entry. The Reply's done flag or message
    // tells whether the delete went through.
    documents::Reply remove(int number)
    {
        documents::Workflow flow(*session, documents::noticeKind());
        flow.open();
        EXPECT_TRUE(flow.view(QString::number(number)).done);
        accounting::NoticeWriter w(*session);
        return flow.remove(w);
    }
    // Returns the account's DR and CR joined as "DR/CR", so the whole account's state compares
    // with a single string equality.
    QString totals(const char* acct)
    {
        return value(QStringLiteral("select DR || '/' || CR from ACCT where ACCTNO = '%1'").arg(QLatin1String(acct)));
    }
    // Lists the accounts that fail the masters rule check, read in a transaction of its own. An
    // empty list is the passing state.
    QStringList offTheRule()
    {
        db::Transaction tr(*session->MainDB);
        return masters::accountsOffTheRule(tr);
    }
};

TEST_F(Notices, Checks)
{
    struct Case {
        const char* acct;
        const char* dr;
        const char* cr;
        QDate date;
        QString message;
    };
    // Each row breaks one thing of a valid notice. Both amounts at 0, and a negative debit even
    // with a positive credit, give enterAmount. A 2025 date gives mWInYr and an unknown account
    // gives mNoAct. Only the last row, 100 debit and 50 credit, passes.
    const Case cases[] = {
        {"", "10", "0", test::kInvoiceDate, accounting::text::enterAccount()},
        {"120004", "0", "0", test::kInvoiceDate, accounting::text::enterAmount()},
        {"120004", "-10", "20", test::kInvoiceDate, accounting::text::enterAmount()},
        {"120004", "10", "0", QDate(2025, 6, 1), session->msg.mWInYr},
        {"999999", "10", "0", test::kInvoiceDate, session->msg.mNoAct},
        {"120004", "100", "50", test::kInvoiceDate, QString()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.acct + std::string(" ") + c.dr);
        auto e = notice(c.acct, c.dr, c.cr);
        e->notice.TRDATE = c.date;
        const documents::Outcome o = e->checkSave();
        // ok must be true exactly when no message is expected, so a pass that still carries a
        // message fails the case too.
        EXPECT_EQ(o.ok, c.message.isEmpty());
        EXPECT_EQ(o.message, c.message);
    }
}

TEST_F(Notices, TheAccountChangesWithTheNoticeAndBackWithItsDelete)
{
    const QString before = totals("120004");
    ASSERT_EQ(offTheRule(), QStringList());
    auto e = notice("120004", "100", "50");
    ASSERT_TRUE(e->checkSave().ok);
    const documents::SaveResult r = save(*e);
    ASSERT_TRUE(r.ok()) << r.message.toStdString();
    EXPECT_GE(r.number, 2); // after the opening balance on file
    // The stored row keeps both sides as entered, 100 and 50, instead of netting them to a single
    // 50 debit.
    EXPECT_EQ(value("select DR || '/' || CR from NOTICE where NOTENO = " + QString::number(r.number)), QStringLiteral("100.00/50.00"));
    EXPECT_NE(totals("120004"), before);
    EXPECT_EQ(offTheRule(), QStringList());

    // An operator may not delete a notice dated before the latest document date; the administrator may.
    session->LTrDate = test::kInvoiceDate.addDays(5);
    session->vAdmin = QStringLiteral("OP");
    session->rights.flag.fill(QStringLiteral("T"));
    EXPECT_EQ(remove(r.number).message, session->msg.mNoDel);
    session->vAdmin = QStringLiteral("SV");
    ASSERT_TRUE(remove(r.number).done);
    // Equal to the string taken before the save, so the delete takes out exactly what the save put
    // in.
    EXPECT_EQ(totals("120004"), before);
    EXPECT_EQ(value("select count(*) from NOTICE where NOTENO = " + QString::number(r.number)), QStringLiteral("0"));
    EXPECT_EQ(offTheRule(), QStringList());

    // Deleted twice (another workstation was first): taken out once.
    {
        auto again = notice("120004", "7", "0");
        const documents::SaveResult s2 = save(*again);
        ASSERT_TRUE(s2.ok());
        accounting::NoticeWriter w(*session);
        // Pass 0 voids and commits. Pass 1 voids the same number again in a new transaction and
        // must throw. Its transaction ends uncommitted, so the totals check below sees the amount
        // taken out only once.
        for (int k = 0; k < 2; ++k) {
            db::Transaction tr(*session->MainDB);
            if (k == 0) {
                w.voidDocument(tr, s2.number);
                tr.commit();
            } else {
                EXPECT_THROW(w.voidDocument(tr, s2.number), std::runtime_error);
            }
        }
        EXPECT_EQ(totals("120004"), before);
    }

    // The opening balance stays.
    EXPECT_EQ(remove(1).message, accounting::text::openingBalanceKept());
}

} // namespace
