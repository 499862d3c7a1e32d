// Receipt and payment vouchers through the entry workflow over the demo firm: their checks, the
// numbers given at the save (automatic or typed), cancelling and deleting, a posted voucher kept,
// and a payment whose lines must add up to its amount. Saving touches no account.
#include "accounting/Posting.h"
#include "accounting/Vouchers.h"
#include "documents/DocumentKind.h"
#include "documents/DocumentsFixture.h"
#include "documents/Workflow.h"
#include "masters/AccountTotals.h"
#include <gtest/gtest.h>

using namespace kv;
using accounting::PaymentEntry;
using accounting::PaymentLine;
using accounting::ReceiptEntry;
using test::money;

namespace {

// Fixture over the demo folder with cost centre 3 added once for the suite. In the cases below,
// centre 3 is the one on file and 9 is one that is not.
class Vouchers : public test::DemoFolderTest {
protected:
    static void SetUpTestSuite() { makeFolder({"insert into CCENT (CENTNO, CENTNM) values (3, 'الفرع')"}); }
    void SetUp() override
    {
        DemoFolderTest::SetUp();
        // Every test starts with jAcctNo 110001, both voucher numbering flags at F and vAdmin SV.
        // The receipt test later sets gNRvNo to T, so resetting these here keeps the tests from
        // depending on each other's order.
        session->jAcctNo = QStringLiteral("110001");
        session->gNRvNo = session->gNPvNo = QStringLiteral("F");
        session->vAdmin = QStringLiteral("SV");
    }

    // Builds a receipt on the fixed invoice date. selectPayer must accept the payer account, then
    // the credit amount and description are set. creditDescriptionEntered is called last; the
    // check further down shows it copies DESCR into an empty DESC2.
    std::unique_ptr<ReceiptEntry> receipt(const char* payer, const char* amount)
    {
        auto e = std::make_unique<ReceiptEntry>(*session);
        e->receipt.TRDATE = test::kInvoiceDate;
        EXPECT_TRUE(e->selectPayer(QString::fromLatin1(payer)).ok);
        e->receipt.CR = money(amount);
        e->receipt.DESCR = QStringLiteral("دفعة");
        e->creditDescriptionEntered();
        return e;
    }
    // Saves through the workflow. typed is 0 for automatic numbering; any other value is written
    // into the entry's number field before the save, which is meant for typed numbering only.
    documents::SaveResult save(const documents::DocumentKind& kind, documents::DocumentWriter& w, int typed = 0)
    {
        documents::Workflow flow(*session, kind);
        flow.open();
        EXPECT_TRUE(flow.insert().done);
        flow.entry().date = test::kInvoiceDate;
        if (typed != 0) flow.entry().number = typed; // the number field, writable under typed numbering
        return flow.save(w);
    }
    // Views the voucher first so the workflow holds it as its current entry, then removes it
    // through the given writer. The Reply's done flag or message reports the outcome.
    documents::Reply remove(const documents::DocumentKind& kind, int number, documents::DocumentWriter& w)
    {
        documents::Workflow flow(*session, kind);
        flow.open();
        EXPECT_TRUE(flow.view(QString::number(number)).done);
        return flow.remove(w);
    }
    // Sums DR and CR over every account. An equal string before and after shows that no account
    // total moved.
    QString totals() { return value("select sum(DR) || '/' || sum(CR) from ACCT"); }
};

TEST_F(Vouchers, ReceiptChecks)
{
    struct Case {
        const char* name;
        std::function<void(ReceiptEntry&)> change;
        QString message;
    };
    // Each row changes one field of a valid 10 receipt from payer 120004. The other-year row's
    // message stays empty here and is swapped for mWInYr at the comparison below. Centre 9 is not
    // on file, while centre 3 is.
    const Case cases[] = {
        {"no amount", [](ReceiptEntry& e) { e.receipt.CR = money("0"); }, accounting::text::incompleteVoucher()},
        {"negative", [](ReceiptEntry& e) { e.receipt.CR = money("-5"); }, accounting::text::incompleteVoucher()},
        {"other year", [](ReceiptEntry& e) { e.receipt.TRDATE = QDate(2025, 12, 31); }, QString()},
        {"payer", [](ReceiptEntry& e) { e.receipt.ACCTNO = QStringLiteral("999999"); }, accounting::text::creditAccountNotFound()},
        {"receiver", [](ReceiptEntry& e) { e.receipt.ACCTNO2.clear(); }, accounting::text::debitAccountNotFound()},
        {"centre", [](ReceiptEntry& e) { e.receipt.CENTNO = 9; }, accounting::text::costCentreNotFound()},
        {"good", [](ReceiptEntry& e) { e.receipt.CENTNO = 3; }, QString()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto e = receipt("120004", "10");
        c.change(*e);
        const documents::Outcome o = e->checkSave();
        // ok depends on the case name alone: only "good" passes, so "other year" must fail even
        // though its table message is empty.
        EXPECT_EQ(o.ok, QLatin1String(c.name) == QLatin1String("good"));
        EXPECT_EQ(o.message, QLatin1String(c.name) == QLatin1String("other year") ? session->msg.mWInYr : c.message);
    }
    // The payer's salesman comes along; cash clears the cheque; the debit side takes the credit
    // side's description while it has none.
    auto e = receipt("120004", "10");
    EXPECT_EQ(e->receipt.DESC2, QStringLiteral("دفعة"));
    // Choosing method 1, typing a cheque number and date, then choosing method 0 shows that the
    // switch clears both cheque fields.
    e->chooseMethod(accounting::receiptMethods()[1]);
    e->receipt.CHKNO = QStringLiteral("55");
    e->receipt.CHKDATE = test::kInvoiceDate;
    e->chooseMethod(accounting::receiptMethods()[0]);
    EXPECT_TRUE(e->receipt.CHKNO.isEmpty());
    EXPECT_FALSE(e->receipt.CHKDATE.isValid());
}

TEST_F(Vouchers, ReceiptsAreNumberedAtTheSaveCancelledKeptAndPostedOnesStay)
{
    const QString before = totals();
    auto a = receipt("120004", "100");
    accounting::ReceiptWriter wa(*session, *a);
    const documents::SaveResult ra = save(documents::receiptKind(), wa);
    ASSERT_TRUE(ra.ok()) << ra.message.toStdString();
    auto b = receipt("120003", "50");
    accounting::ReceiptWriter wb(*session, *b);
    const documents::SaveResult rb = save(documents::receiptKind(), wb);
    ASSERT_TRUE(rb.ok());
    // Automatic numbering gives consecutive numbers, and cvRvNo holds the last number given.
    EXPECT_EQ(rb.number, ra.number + 1);
    EXPECT_EQ(session->cvRvNo, rb.number);
    EXPECT_EQ(totals(), before); // saving reaches no account
    // The receipt copies the payer account's SALRID when it is saved.
    EXPECT_EQ(value("select SALRID from RECPT where RVNO = " + QString::number(ra.number)),
              value("select SALRID from ACCT where ACCTNO = '120004'"));

    // Cancelled under automatic numbering: the number stays with amount 0; a second delete says so.
    accounting::ReceiptWriter cancel(*session);
    ASSERT_TRUE(remove(documents::receiptKind(), rb.number, cancel).done);
    EXPECT_EQ(value("select CR || '/' || coalesce(ACCTNO, '-') from RECPT where RVNO = " + QString::number(rb.number)),
              QStringLiteral("0.00/-"));
    EXPECT_EQ(remove(documents::receiptKind(), rb.number, cancel).message, QStringLiteral("هذا السند ملغي"));

    // Posted: no delete, and the message names the journal voucher.
    const accounting::PostResult posted =
        accounting::postDay(*session, accounting::listDay(*session, accounting::PostingKind::Receipts, test::kInvoiceDate));
    ASSERT_TRUE(posted.ok) << posted.message.toStdString();
    // Once posted, ra cannot be deleted. The message is postedBy followed by the journal voucher's
    // number.
    EXPECT_EQ(remove(documents::receiptKind(), ra.number, cancel).message,
              accounting::text::postedBy() + QString::number(posted.number));
    {
        db::Transaction tr(*session->MainDB);
        EXPECT_EQ(masters::accountsOffTheRule(tr), QStringList());
    }

    // Typed numbers: kept as typed, one on file refused, and a delete frees the number.
    session->gNRvNo = QStringLiteral("T");
    auto t = receipt("120004", "7");
    accounting::ReceiptWriter wt(*session, *t);
    // With gNRvNo at T, the typed 5000 is kept. Saving again with 5000 is refused with the
    // voucher-data message. A delete under typed numbering removes the row outright instead of
    // zeroing it as above.
    const documents::SaveResult typed = save(documents::receiptKind(), wt, 5000);
    ASSERT_TRUE(typed.ok()) << typed.message.toStdString();
    EXPECT_EQ(typed.number, 5000);
    EXPECT_EQ(save(documents::receiptKind(), wt, 5000).message, QStringLiteral("يوجد خطأ في بيانات السند"));
    ASSERT_TRUE(remove(documents::receiptKind(), 5000, cancel).done);
    EXPECT_EQ(value("select count(*) from RECPT where RVNO = 5000"), QStringLiteral("0"));
    // Unposting reverses what the posting did to the accounts, so the total sum matches the
    // starting string again.
    ASSERT_TRUE(accounting::unpostVoucher(*session, posted.number).ok);
    EXPECT_EQ(totals(), before);
}

TEST_F(Vouchers, APaymentsLinesMustAddUpToItsAmount)
{
    PaymentEntry e(*session);
    e.payment.TRDATE = test::kInvoiceDate;
    e.payment.DR = money("300");
    e.payment.DESC2 = QStringLiteral("مصروفات");
    // Appends a line and checks that it starts with the header's DESC2 as its description. It then
    // fills the account, amount and centre and hands the line back through postLine, returning
    // that Outcome.
    const auto line = [&](const char* acct, const char* amount, int centre = 0) {
        const int i = e.appendLine();
        PaymentLine l = e.payment.lines[i];
        EXPECT_EQ(l.DESCR, QStringLiteral("مصروفات"));
        l.ACCTNO = QString::fromLatin1(acct);
        l.DR = money(amount);
        l.CENTNO = centre;
        return e.postLine(i, l);
    };
    EXPECT_TRUE(line("610001", "100").ok);
    const documents::Outcome badCentre = line("200005", "150", 9); // kept, without the centre
    EXPECT_TRUE(badCentre.ok);
    EXPECT_EQ(badCentre.message, accounting::text::costCentreNotFound());
    EXPECT_EQ(e.payment.lines[1].CENTNO, 0);
    EXPECT_FALSE(line("999999", "10").ok);
    e.payment.lines.removeLast(); // the refused line is not kept by the screen either
    // The lines so far are 100 and 150 against a header amount of 300, which leaves 50 uncovered,
    // so checkSave refuses with linesDoNotAddUp.
    EXPECT_EQ(e.difference(), money("50"));
    EXPECT_EQ(e.checkSave().message, accounting::text::linesDoNotAddUp());
    // A 50 line on centre 3 brings the lines to 300, so the difference is 0 and checkSave passes.
    EXPECT_TRUE(line("610001", "50", 3).ok);
    ASSERT_TRUE(e.checkSave().ok);

    accounting::PaymentWriter w(*session, e);
    const documents::SaveResult r = save(documents::paymentKind(), w);
    ASSERT_TRUE(r.ok()) << r.message.toStdString();
    const QString n = QString::number(r.number);
    // Line numbers are stored as 1,2,3 in the order the lines were entered.
    EXPECT_EQ(value("select list(LNO, ',') from (select LNO from PAIDD where PVNO = " + n + " order by LNO)"),
              QStringLiteral("1,2,3"));
    {
        db::Transaction tr(*session->MainDB);
        const auto saved = accounting::loadPayment(tr, r.number);
        ASSERT_TRUE(saved);
        // Reloaded from the file, the lines still add up to 300, and the third line keeps centre
        // 3, unlike the second, whose centre 9 was dropped.
        EXPECT_EQ(saved->linesTotal(), money("300"));
        EXPECT_EQ(saved->lines[2].CENTNO, 3);
    }

    // Deleted unposted under automatic numbering: the lines go, the header stays with 0.
    accounting::PaymentWriter cancel(*session);
    // The deleted voucher was never posted, so under automatic numbering its PAIDD lines are
    // removed and the PAID header stays with DR 0.
    ASSERT_TRUE(remove(documents::paymentKind(), r.number, cancel).done);
    EXPECT_EQ(value("select count(*) from PAIDD where PVNO = " + n), QStringLiteral("0"));
    EXPECT_EQ(value("select DR from PAID where PVNO = " + n), QStringLiteral("0.00"));

    // A new entry starts without lines: nothing typed into an abandoned one comes back.
    EXPECT_TRUE(PaymentEntry(*session).payment.lines.isEmpty());
}

} // namespace
