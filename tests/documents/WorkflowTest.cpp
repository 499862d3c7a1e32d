// The document entry cycle on a real year database: browsing over missing numbers, the number
// prompt, insert and cancel, one-transaction saves with their numbers, busy retries against a
// second attachment, voids and holds.
#include "support/TestDb.h"
#include "db/Connection.h"
#include "documents/DeliveryNote.h"
#include "documents/DocumentKind.h"
#include "documents/Fields.h"
#include "documents/IssueVoucher.h"
#include "documents/PurchaseInvoice.h"
#include "documents/PurchaseOrder.h"
#include "documents/Quotation.h"
#include "documents/ReturnVoucher.h"
#include "documents/SalesInvoice.h"
#include "documents/Workflow.h"
#include <gtest/gtest.h>
#include <functional>
#include <stdexcept>

using namespace kv;
using documents::Buttons;
using documents::DocumentKind;
using documents::SaveStatus;
using documents::Workflow;

namespace {

// Writes a header and two lines into the kind's tables, optionally touches an item row as a stock
// effect would, and can fail after the lines are written.
class FakeWriter : public documents::DocumentWriter {
public:
    // The kind is held by reference, so it must outlive the writer; every test passes one of the
    // kind accessors.
    explicit FakeWriter(const DocumentKind& k) : kind(k) {}

    // Called once for each save attempt, inside the transaction that the save commits or rolls
    // back; a failed attempt leaves nothing because of that rollback, not because of anything this
    // writer does.
    void write(db::Transaction& tr, int number) override
    {
        // The count goes up before the hook and the writes, so a retried save shows one call per
        // attempt, failed ones included.
        ++calls;
        if (beforeWrite) beforeWrite(calls);
        // A header plus two lines means three invoice rows after each successful save of a sales
        // invoice.
        tr.execute(QStringLiteral("insert into %1 (%2, TRDATE, AMOUNT) values (:N, :D, 10)").arg(kind.headerTable, kind.numberColumn),
                   {{"N", std::int64_t(number)}, {"D", QDate(2026, 6, 1)}});
        for (int lno = 1; lno <= 2; ++lno)
            tr.execute(QStringLiteral("insert into %1 (%2, LNO, UINDEX) values (:N, :L, 1)").arg(kind.lineTable, kind.numberColumn),
                       {{"N", std::int64_t(number)}, {"L", std::int64_t(lno)}});
        // The stock update is what collides with a row locked by another connection, which gives
        // the busy outcome.
        if (!item.isEmpty())
            tr.execute(QStringLiteral("update STOCK set ONHAND = ONHAND - 1 where ITEMNO = :I"), {{"I", item}});
        // Throwing after the header and lines are written checks that a refusal rolls back work
        // that has already been done.
        if (failAfterLines) throw std::runtime_error("refused by the writer");
    }

    // A void removes the lines but keeps the header with a zero amount, which is how the delete
    // test finds the document afterwards.
    void voidDocument(db::Transaction& tr, int number) override
    {
        tr.execute(QStringLiteral("delete from %1 where %2 = :N").arg(kind.lineTable, kind.numberColumn), {{"N", std::int64_t(number)}});
        tr.execute(QStringLiteral("update %1 set AMOUNT = 0 where %2 = :N").arg(kind.headerTable, kind.numberColumn),
                   {{"N", std::int64_t(number)}});
    }

    const DocumentKind& kind;
    QString item;
    // Makes every write throw, so the save ends as Refused.
    bool failAfterLines = false;
    // Receives the call number, so a test can act just before a given attempt.
    std::function<void(int call)> beforeWrite;
    // Public so a test can reset it to zero between saves.
    int calls = 0;
};

// Retry pauses of 1 to 5 ms keep the busy tests short; the number of attempts is left at its
// default.
documents::SaveOptions quickRetries()
{
    documents::SaveOptions o;
    o.minPauseMs = 1;
    o.maxPauseMs = 5;
    return o;
}

class WorkflowTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        folder = test::makeDataFolder();
        // Each test gets a fresh data folder and its own session on it, so numbers start from an
        // empty year.
        s = openClient();
    }

    // The administrator code "SV" is the starting point; tests that need an operator switch vAdmin
    // to "OP".
    std::unique_ptr<core::Session> openClient()
    {
        auto c = test::openSession(folder);
        c->msg.load(0);
        c->vAdmin = QStringLiteral("SV");
        return c;
    }

    // Each statement runs in its own committed transaction, so the Workflow's own reads see it
    // straight away.
    void exec(const QString& sql)
    {
        db::Transaction tr(*s->MainDB);
        tr.execute(sql);
        tr.commit();
    }

    // Invoices on file without going through the number procedure, as typed numbers leave them.
    void seedInvoices(std::initializer_list<int> numbers)
    {
        // Day n%28+1 stays between 1 and 28, so every seeded number makes a valid January date (12
        // goes to the 13th).
        for (int n : numbers)
            exec(QStringLiteral("insert into TRANS3 (INVSEL, TRDATE, AMOUNT) values (%1, '2026-01-%2', 5)").arg(n).arg(n % 28 + 1));
    }

    // The scalar has to come back as a 64-bit integer; std::get throws for any other type, which
    // makes the test fail.
    int count(const QString& sql)
    {
        db::Transaction tr(*s->MainDB);
        const db::Value v = db::scalar(tr, sql);
        return int(std::get<std::int64_t>(v));
    }
    // Header rows plus line rows: a saved FakeWriter invoice counts 1 + 2 = 3.
    int invoiceRows() { return count(QStringLiteral("select count(*) from TRANS3")) + count(QStringLiteral("select count(*) from TRANS3D")); }

    test::DataFolder folder;
    std::unique_ptr<core::Session> s;
};

struct Nav {
    const char* name;
    // A number typed into the prompt before the move ("" stays on the document already shown).
    const char* from;       // number typed into the prompt first ("" stays on the opening document)
    // The move under test, called through a member pointer; it returns the number then shown.
    int (Workflow::*move)();
    int expected;
    // firstPrior is expected for both the First and Prior buttons, and nextLast for both Next and
    // Last.
    bool firstPrior, nextLast;
};

TEST_F(WorkflowTest, NavigationStepsOverMissingNumbersAndStopsAtTheEnds)
{
    seedInvoices({2, 3, 7, 12});
    Workflow flow(*s, documents::salesInvoiceKind());
    flow.open();
    // Opening shows the highest number on file, 12.
    EXPECT_EQ(flow.shown(), 12);

    const Nav cases[] = {
        {"first", "", &Workflow::first, 2, false, true},
        {"last", "3", &Workflow::last, 12, true, false},
        {"next", "2", &Workflow::next, 3, true, true},
        {"next over a gap", "3", &Workflow::next, 7, true, true},
        {"prior over a gap", "12", &Workflow::prior, 7, true, true},
        {"prior at the first", "2", &Workflow::prior, 2, false, true},
        {"next at the last", "12", &Workflow::next, 12, true, false},
    };
    for (const Nav& c : cases) {
        SCOPED_TRACE(c.name);
        if (*c.from) {
            ASSERT_TRUE(flow.view(QString::fromLatin1(c.from)).done);
        }
        // With 2, 3, 7 and 12 on file, Next from 3 skips the missing 4 to 6 and lands on 7, and
        // Prior from 12 lands on 7.
        EXPECT_EQ((flow.*c.move)(), c.expected);
        // Every move also updates the session's current sales invoice number.
        EXPECT_EQ(s->mInvSel, c.expected);
        const Buttons b = flow.buttons();
        EXPECT_EQ(b.first, c.firstPrior);
        EXPECT_EQ(b.prior, c.firstPrior);
        EXPECT_EQ(b.next, c.nextLast);
        EXPECT_EQ(b.last, c.nextLast);
    }
}

TEST_F(WorkflowTest, NavigationIsDisabledWithoutDocumentsAndWithASingleOne)
{
    for (bool seeded : {false, true}) {
        SCOPED_TRACE(seeded ? "one invoice" : "no invoice");
        if (seeded) seedInvoices({4});
        Workflow flow(*s, documents::salesInvoiceKind());
        flow.open();
        EXPECT_EQ(flow.shown(), seeded ? 4 : 0);
        // With no documents or with a single one, Next stays where it is: 0 or 4.
        EXPECT_EQ(flow.next(), seeded ? 4 : 0);
        const Buttons b = flow.buttons();
        EXPECT_FALSE(b.first || b.prior || b.next || b.last);
        EXPECT_TRUE(b.insert);
        // Print is offered only when a document is shown.
        EXPECT_EQ(b.print, seeded);
        EXPECT_FALSE(b.remove); // sales invoices are never deleted
    }
}

TEST_F(WorkflowTest, NumberPromptAcceptsOnlyNumbersOfSavedDocuments)
{
    seedInvoices({3, 7});
    Workflow flow(*s, documents::salesInvoiceKind());
    flow.open();
    struct Case {
        QString typed;
        bool done;
        QString message;
        int shown;
    };
    const Case cases[] = {
        {QStringLiteral("abc"), false, documents::text::notANumber(), 7},
        {QStringLiteral("3x"), false, documents::text::notANumber(), 7},
        {QStringLiteral("-3"), false, documents::text::notANumber(), 7},
        {QStringLiteral("5"), false, s->msg.mNoDoc, 7},
        {QStringLiteral("99999999999"), false, s->msg.mNoDoc, 7},
        {QStringLiteral("   "), false, QString(), 7},
        {QStringLiteral(" 3 "), true, QString(), 3},
        {QStringLiteral("٧"), true, QString(), 7}, // Arabic-Indic seven
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed.toStdString());
        const documents::Reply r = flow.view(c.typed);
        EXPECT_EQ(r.done, c.done);
        EXPECT_EQ(r.message, c.message);
        // A failed lookup leaves the shown document unchanged.
        EXPECT_EQ(flow.shown(), c.shown);
    }
    EXPECT_EQ(s->msg.mNoDoc, QStringLiteral("رقم المعاملة غير موجود"));
}

TEST_F(WorkflowTest, InsertThenCancelLeavesNothingAndReservesNoNumber)
{
    seedInvoices({1, 2});
    // With the generator at 2 and numbers 1 and 2 on file, the provisional number is 3.
    exec(QStringLiteral("set generator INVSEL_GEN to 2"));
    Workflow flow(*s, documents::salesInvoiceKind());
    flow.open();
    ASSERT_TRUE(flow.insert().done);
    EXPECT_EQ(flow.state(), documents::State::Entry);
    // The provisional number is only displayed; the generator is not advanced at insert, which is
    // why the check after the cancel still finds 2.
    EXPECT_EQ(flow.entry().provisionalNumber, 3);
    EXPECT_TRUE(flow.entry().date.isValid());
    const Buttons b = flow.buttons();
    EXPECT_TRUE(b.post && b.cancel && b.hold);
    EXPECT_FALSE(b.insert || b.view || b.first || b.next || b.print);
    // During the entry Prior returns the document shown before the insert and does not move.
    EXPECT_EQ(flow.prior(), 2); // navigation does nothing during the entry
    EXPECT_FALSE(flow.view(QStringLiteral("1")).done);

    flow.cancel();
    EXPECT_EQ(flow.state(), documents::State::Browse);
    EXPECT_EQ(flow.shown(), 2);
    EXPECT_EQ(invoiceRows(), 2);
    // gen_id with increment 0 reads the generator without changing it.
    EXPECT_EQ(count(QStringLiteral("select gen_id(INVSEL_GEN, 0) from RDB$DATABASE")), 2);
    ASSERT_TRUE(flow.insert().done);
    EXPECT_EQ(flow.entry().provisionalNumber, 3); // still free
}

TEST_F(WorkflowTest, InsertNeedsTheAddRightOfAnOperator)
{
    // An operator needs right T05 to insert, while the administrator code used elsewhere needs
    // none.
    s->vAdmin = QStringLiteral("OP");
    Workflow flow(*s, documents::salesInvoiceKind());
    flow.open();
    EXPECT_FALSE(flow.insert().done);
    EXPECT_EQ(flow.state(), documents::State::Browse);
    s->rights[core::Right::T05] = QStringLiteral("T");
    EXPECT_TRUE(flow.insert().done);
}

TEST_F(WorkflowTest, SaveTakesTheNumberAboveEverythingOnFileInOneTransaction)
{
    // The generator is still 0, but 12 is on file, so the provisional number is max(12, 0) + 1 =
    // 13.
    seedInvoices({2, 3, 7, 12}); // typed numbers: the generator is still at 0
    Workflow flow(*s, documents::salesInvoiceKind());
    flow.open();
    ASSERT_TRUE(flow.insert().done);
    EXPECT_EQ(flow.entry().provisionalNumber, 13);
    flow.entry().date = QDate(2026, 6, 1);
    FakeWriter w(documents::salesInvoiceKind());
    // Default options: retries are not needed here.
    const documents::SaveResult r = flow.save(w);
    ASSERT_TRUE(r.ok()) << r.message.toStdString();
    EXPECT_EQ(r.number, 13);
    EXPECT_EQ(s->mInvSel, 13);
    EXPECT_EQ(flow.shown(), 13);
    EXPECT_EQ(flow.state(), documents::State::Browse);
    // A save makes the entry's date the session's last transaction date.
    EXPECT_EQ(s->LTrDate, QDate(2026, 6, 1));
    EXPECT_EQ(count(QStringLiteral("select count(*) from TRANS3D where INVSEL = 13")), 2);

    // The save moved the generator to 13, so the next entry shows 14.
    ASSERT_TRUE(flow.insert().done); // the next one follows the generator
    EXPECT_EQ(flow.entry().provisionalNumber, 14);
    flow.entry().date = QDate(2026, 6, 1);
    EXPECT_EQ(flow.save(w).number, 14);
}

TEST_F(WorkflowTest, ASecondClientSavingMeanwhileTakesTheProvisionalNumber)
{
    auto other = openClient();
    Workflow mine(*s, documents::salesInvoiceKind());
    Workflow theirs(*other, documents::salesInvoiceKind());
    mine.open();
    theirs.open();
    ASSERT_TRUE(mine.insert().done);
    ASSERT_TRUE(theirs.insert().done);
    // Both clients see 1 as the next free number while nothing has been saved.
    EXPECT_EQ(mine.entry().provisionalNumber, 1);
    EXPECT_EQ(theirs.entry().provisionalNumber, 1);
    mine.entry().date = theirs.entry().date = QDate(2026, 6, 1);

    FakeWriter w1(documents::salesInvoiceKind()), w2(documents::salesInvoiceKind());
    // The other client saves first and takes 1, so this client's save must move on rather than
    // collide.
    EXPECT_EQ(theirs.save(w2).number, 1);
    const documents::SaveResult r = mine.save(w1);
    ASSERT_TRUE(r.ok()) << r.message.toStdString();
    // The number is taken at save time, inside the transaction, so this client gets 2 whatever it
    // was shown.
    EXPECT_EQ(r.number, 2);
    EXPECT_EQ(s->mInvSel, 2);
    EXPECT_EQ(count(QStringLiteral("select count(distinct INVSEL) from TRANS3D")), 2);
}

TEST_F(WorkflowTest, ARowHeldElsewhereFailsTheSaveAfterItsRetriesWithNothingWritten)
{
    exec(QStringLiteral("insert into STOCK (ITEMNO, DESCR, ONHAND) values ('A1', 'x', 10)"));
    // A separate connection holds an uncommitted update on A1, so the writer's update of the same
    // row cannot get through while it is open.
    auto elsewhere = db::Connection::open({QString(), folder.yearDb(), {}, {}});
    auto holder = std::make_unique<db::Transaction>(*elsewhere);
    holder->execute(QStringLiteral("update STOCK set ONHAND = 9 where ITEMNO = 'A1'"));

    Workflow flow(*s, documents::salesInvoiceKind());
    flow.open();
    ASSERT_TRUE(flow.insert().done);
    flow.entry().date = QDate(2026, 6, 1);
    FakeWriter w(documents::salesInvoiceKind());
    w.item = QStringLiteral("A1");

    // Three attempts, each rolled back, then Busy with the message; the entry stays open so the
    // user can try again.
    const documents::SaveResult busy = flow.save(w, quickRetries());
    EXPECT_EQ(busy.status, SaveStatus::Busy);
    EXPECT_EQ(busy.message, QStringLiteral("الملف مشغول الآن. حاول مرة أخرى"));
    EXPECT_EQ(busy.attempts, 3);
    EXPECT_EQ(w.calls, 3);
    EXPECT_EQ(invoiceRows(), 0);
    EXPECT_EQ(flow.state(), documents::State::Entry);

    // Released before the second try of the next save: that try goes through.
    w.calls = 0;
    // Committing just before the second attempt's writes frees A1, so that attempt goes through.
    w.beforeWrite = [&](int call) {
        if (call == 2) holder->commit();
    };
    const documents::SaveResult saved = flow.save(w, quickRetries());
    ASSERT_TRUE(saved.ok()) << saved.message.toStdString();
    EXPECT_EQ(saved.attempts, 2);
    EXPECT_EQ(invoiceRows(), 3);
    // 10 became 9 through the committed update, and the save took one more: 9 - 1 = 8.
    EXPECT_EQ(count(QStringLiteral("select cast(ONHAND as integer) from STOCK where ITEMNO = 'A1'")), 8);
}

TEST_F(WorkflowTest, AFailureAfterTheLinesLeavesNoHeaderAndNoLines)
{
    Workflow flow(*s, documents::salesInvoiceKind());
    flow.open();
    ASSERT_TRUE(flow.insert().done);
    flow.entry().date = QDate(2026, 6, 1);
    FakeWriter w(documents::salesInvoiceKind());
    w.failAfterLines = true;
    // The runtime_error thrown by the writer becomes a Refused status carrying its text as the
    // message.
    const documents::SaveResult r = flow.save(w, quickRetries());
    EXPECT_EQ(r.status, SaveStatus::Refused);
    EXPECT_EQ(r.message, QStringLiteral("refused by the writer"));
    EXPECT_EQ(w.calls, 1); // a refusal is not retried
    EXPECT_EQ(invoiceRows(), 0);
    EXPECT_EQ(flow.state(), documents::State::Entry);
    // The session's current invoice number is only set by a save that succeeds.
    EXPECT_EQ(s->mInvSel, 0);
}

TEST_F(WorkflowTest, TypedNumbersAreKeptWhenTheKindAllowsThem)
{
    const DocumentKind& k = documents::issueVoucherKind();
    // "T" on gNQOut lets issue vouchers keep a typed number instead of drawing one.
    s->gNQOut = QStringLiteral("T");
    exec(QStringLiteral("insert into TRANS2 (INVOUT, AMOUNT) values (5, 1)"));
    FakeWriter w(k);
    struct Case {
        int typed;
        SaveStatus status;
        QString message;
    };
    const Case cases[] = {
        {0, SaveStatus::Refused, QStringLiteral("السند غير صحيح")},
        {5, SaveStatus::Refused, QStringLiteral("Issue Voucher No. already exists")},
        {40, SaveStatus::Saved, QString()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        documents::SaveOptions o;
        o.typedNumber = c.typed;
        // saveDocument is called without a Workflow, so no entry or prompt is involved.
        const documents::SaveResult r = documents::saveDocument(*s, k, w, o);
        EXPECT_EQ(r.status, c.status);
        EXPECT_EQ(r.message, c.message);
        if (r.ok()) {
            // A saved typed number becomes the session's current issue voucher number.
            EXPECT_EQ(s->mInvOut, c.typed);
        }
    }
    // The sales invoice ignores a typed number: its number always comes from the procedure.
    s->gNQSld = QStringLiteral("T");
    documents::SaveOptions o;
    o.typedNumber = 77;
    FakeWriter sales(documents::salesInvoiceKind());
    // Even with typed numbers allowed and 77 given, the sales invoice takes 1 from its procedure.
    EXPECT_EQ(documents::saveDocument(*s, documents::salesInvoiceKind(), sales, o).number, 1);
}

// The number a save takes is inserted meanwhile by another workstation that has not committed
// yet: an automatic number moves on to the next one; a typed number is busy until the other
// workstation lets go of it.
TEST_F(WorkflowTest, ANumberStoredElsewhereMeanwhileIsRetried)
{
    auto elsewhere = db::Connection::open({QString(), folder.yearDb(), {}, {}});
    auto holder = std::make_unique<db::Transaction>(*elsewhere);
    // Both inserts stay uncommitted in the other connection, so the numbers they use are occupied
    // but not visible.
    holder->execute(QStringLiteral("insert into TRANS3 (INVSEL, AMOUNT) values (1, 1)"));
    holder->execute(QStringLiteral("insert into TRANS2 (INVOUT, AMOUNT) values (41, 1)"));

    FakeWriter w(documents::salesInvoiceKind());
    documents::SaveResult r = documents::saveDocument(*s, documents::salesInvoiceKind(), w, quickRetries());
    ASSERT_TRUE(r.ok()) << r.message.toStdString();
    // The first attempt at 1 collides with the uncommitted row; the second attempt takes 2.
    EXPECT_EQ(r.number, 2);
    EXPECT_EQ(r.attempts, 2);

    const DocumentKind& k = documents::issueVoucherKind();
    s->gNQOut = QStringLiteral("T");
    FakeWriter typed(k);
    documents::SaveOptions o = quickRetries();
    o.typedNumber = 41;
    r = documents::saveDocument(*s, k, typed, o);
    // A typed number cannot move on, so after its retries the save reports Busy and writes no
    // lines.
    EXPECT_EQ(r.status, SaveStatus::Busy);
    EXPECT_EQ(count(QStringLiteral("select count(*) from TRANS2D")), 0);
    // With the other insert rolled back, 41 is free and the same typed save succeeds.
    holder->rollback();
    r = documents::saveDocument(*s, k, typed, o);
    EXPECT_TRUE(r.ok()) << r.message.toStdString();
    EXPECT_EQ(r.number, 41);
}

TEST_F(WorkflowTest, DateChecks)
{
    // The latest document on file is dated 10 March, which is the reference for back-dating.
    s->LTrDate = QDate(2026, 3, 10);
    struct Case {
        const char* name;
        const DocumentKind* kind;
        // "T" marks the date as editable; "F" keeps it fixed.
        const char* dateFlag; // gDQSld
        QDate date;
        QString message;
    };
    const Case cases[] = {
        {"in the year", &documents::salesInvoiceKind(), "F", QDate(2026, 3, 10), QString()},
        {"invalid", &documents::salesInvoiceKind(), "F", QDate(), s->msg.mNoDte},
        {"another year", &documents::salesInvoiceKind(), "T", QDate(2025, 12, 31), s->msg.mWInYr},
        // The refusal says since when: the latest document's date.
        {"back-dated", &documents::salesInvoiceKind(), "F", QDate(2026, 3, 9), s->msg.mNoTrN + QStringLiteral(" - تاريخ آخر معاملة: 2026/03/10")},
        {"back-dated, date editable", &documents::salesInvoiceKind(), "T", QDate(2026, 3, 9), QString()},
        {"back-dated quotation", &documents::quotationKind(), "T", QDate(2026, 3, 9), documents::backDatedText(*s)},
        {"back-dated issue", &documents::issueVoucherKind(), "F", QDate(2026, 1, 1), QString()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        s->gDQSld = QString::fromLatin1(c.dateFlag);
        const documents::Reply r = documents::checkDocumentDate(*s, *c.kind, c.date);
        EXPECT_EQ(r.done, c.message.isEmpty());
        EXPECT_EQ(r.message, c.message);
    }

    Workflow flow(*s, documents::quotationKind());
    flow.open();
    ASSERT_TRUE(flow.insert().done);
    flow.entry().date = QDate(2025, 5, 5);
    FakeWriter w(documents::quotationKind());
    const documents::SaveResult r = flow.save(w);
    // A date outside the year stops the save before the writer is called, and the reply names the
    // field to correct.
    EXPECT_EQ(r.message, s->msg.mWInYr);
    EXPECT_EQ(r.field, QStringLiteral("TRDATE"));
    EXPECT_EQ(w.calls, 0);
}

TEST_F(WorkflowTest, DeleteChecksThenVoidsTheShownDocument)
{
    const DocumentKind& k = documents::quotationKind();
    // Quotation 1 has a zero amount and no lines; quotation 2 has an amount and a line.
    exec(QStringLiteral("insert into QUOT (QUOTNO, TRDATE, AMOUNT) values (1, '2026-02-01', 0)"));
    exec(QStringLiteral("insert into QUOT (QUOTNO, TRDATE, AMOUNT) values (2, '2026-03-01', 10)"));
    exec(QStringLiteral("insert into QUOTD (QUOTNO, LNO, UINDEX) values (2, 1, 1)"));
    s->LTrDate = QDate(2026, 3, 1);
    Workflow flow(*s, k);
    flow.open();
    FakeWriter w(k);

    // A last year after the current one means the open year is a past year, where no change is
    // allowed.
    s->LastYr = QStringLiteral("2027");
    EXPECT_EQ(flow.checkRemove().message, s->msg.mNoChg);
    s->LastYr = s->CurrYr;
    ASSERT_TRUE(flow.view(QStringLiteral("1")).done);
    // Quotation 1 is dated 1 February, before the latest date of 1 March, so it is refused as
    // back-dated first.
    EXPECT_EQ(flow.checkRemove().message, s->msg.mNoDel);
    s->LTrDate = QDate(2026, 1, 1);
    // Once it is not back-dated, quotation 1 is reported as already deleted: a zero amount and no
    // lines.
    EXPECT_EQ(flow.checkRemove().message, s->msg.mDeltd);
    ASSERT_TRUE(flow.view(QStringLiteral("2")).done);
    EXPECT_TRUE(flow.checkRemove().done);

    // remove calls the writer's voidDocument on the shown quotation 2, inside a transaction.
    EXPECT_TRUE(flow.remove(w).done);
    EXPECT_EQ(count(QStringLiteral("select count(*) from QUOTD")), 0);
    // Both quotations now have a zero amount; the header rows stay.
    EXPECT_EQ(count(QStringLiteral("select count(*) from QUOT where AMOUNT = 0")), 2); // kept as void
    EXPECT_EQ(flow.checkRemove().message, s->msg.mDeltd);

    // As an operator without right T29 the check returns not done and no message.
    s->vAdmin = QStringLiteral("OP"); // without T29 the command does nothing
    EXPECT_FALSE(flow.checkRemove().done);
    EXPECT_TRUE(flow.checkRemove().message.isEmpty());
}

// The rules that differ between kinds: who inserts in a past year, who deletes what, how a void is
// recognised, the protected opening-balance invoice, numbers that are never handed out.
TEST_F(WorkflowTest, KindsDifferInInsertAndDeleteRules)
{
    const DocumentKind& purchase = documents::purchaseInvoiceKind();
    // A fresh year's first purchase is 2: number 1 is the opening balances.
    {
        Workflow flow(*s, purchase);
        flow.open();
        ASSERT_TRUE(flow.insert().done);
        // Number 1 is kept for the opening balances, so the first purchase number handed out is 2.
        EXPECT_EQ(flow.entry().provisionalNumber, 2);
        EXPECT_FALSE(flow.buttons().hold); // re-entry tables, but no Hold command
        FakeWriter w(purchase);
        flow.entry().date = QDate(2026, 6, 1);
        EXPECT_EQ(flow.save(w).number, 2);
        // With typed numbers on, a typed 1 is refused with the kind's bad-number text, because 1
        // is the opening balances.
        s->gNQin = QStringLiteral("T"); // a typed 1 is refused
        ASSERT_TRUE(flow.insert().done);
        flow.entry().number = 1;
        const documents::SaveResult r = flow.save(w);
        EXPECT_EQ(r.status, SaveStatus::Refused);
        EXPECT_EQ(r.message, purchase.badNumberText);
        flow.cancel();
        s->gNQin = QStringLiteral("F");
    }
    exec(QStringLiteral("insert into TRANS1 (INVIN, TRDATE, AMOUNT) values (1, '2026-01-01', 5)"));
    exec(QStringLiteral("insert into TRANS1D (INVIN, LNO, UINDEX) values (1, 1, 1)"));
    // Number 5 has a header but no lines, which is what marks a purchase invoice as void.
    exec(QStringLiteral("insert into TRANS1 (INVIN, TRDATE, AMOUNT) values (5, '2026-02-01', 5)")); // no lines: void
    exec(QStringLiteral("insert into TRANS1 (INVIN, TRDATE, AMOUNT) values (6, '2026-02-01', 5)"));
    exec(QStringLiteral("insert into TRANS1D (INVIN, LNO, UINDEX) values (6, 1, 1)"));
    // Invoices 5 and 6 are dated 1 February, before the latest date of 1 March, so both count as
    // back-dated.
    s->LTrDate = QDate(2026, 3, 1);
    s->LastYr = QStringLiteral("2027"); // the open year is a past one
    // Right T02 is given to operators, yet the first case still refuses a back-dated delete by an
    // operator.
    s->rights[core::Right::T02] = QStringLiteral("T");

    const struct {
        const char* who;
        const char* vAdmin;
        const char* manual; // gNQin
        const char* number;
        QString expected;   // "" deletable
    } cases[] = {
        {"back-dated, operator", "OP", "F", "6", s->msg.mNoDel},
        {"back-dated, administrator, past year", "SV", "F", "6", QString()},
        {"no lines: void", "SV", "F", "5", s->msg.mDeltd},
        {"no lines under manual numbering", "SV", "T", "5", QString()},
        {"the opening balances", "SV", "F", "1", purchase.protectedText},
    };
    Workflow flow(*s, purchase);
    flow.open();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.who);
        s->vAdmin = QString::fromLatin1(c.vAdmin);
        s->gNQin = QString::fromLatin1(c.manual);
        ASSERT_TRUE(flow.view(QString::fromLatin1(c.number)).done);
        const documents::Reply r = flow.checkRemove();
        EXPECT_EQ(r.done, c.expected.isEmpty());
        EXPECT_EQ(r.message, c.expected);
    }
    s->vAdmin = QStringLiteral("SV");

    // Purchase orders: no insert in a past year; a void order may be deleted again.
    Workflow orders(*s, documents::purchaseOrderKind());
    orders.open();
    // Purchase orders refuse an insert in a past year.
    EXPECT_EQ(orders.insert().message, s->msg.mNoChg);
    s->LastYr = s->CurrYr;
    exec(QStringLiteral("insert into PORDER (PORDNO, TRDATE, AMOUNT) values (3, '2026-04-01', 0)"));
    ASSERT_TRUE(orders.view(QStringLiteral("3")).done);
    // A zero-amount order may still be deleted.
    EXPECT_TRUE(orders.checkRemove().done);
    EXPECT_TRUE(orders.insert().done);
}

TEST_F(WorkflowTest, HoldNumbersTheParkedEntriesAndOpeningForgetsThem)
{
    Workflow flow(*s, documents::salesInvoiceKind());
    flow.open();
    // Stands in for what an entry writes when parked: one header row in the hold table under the
    // hold number.
    const auto park = [](db::Transaction& tr, int n) {
        tr.execute(QStringLiteral("insert into ZGT_TRNS3H (INVSEL, ACCTNO) values (:N, 'x')"), {{"N", std::int64_t(n)}});
    };
    for (int expected : {1, 2}) {
        ASSERT_TRUE(flow.insert().done);
        // Each hold gets the next hold number, 1 and then 2, and puts the workflow back into
        // browsing.
        ASSERT_TRUE(flow.hold(park).done);
        EXPECT_EQ(flow.lastHoldNumber(), expected);
        EXPECT_EQ(flow.state(), documents::State::Browse);
    }
    EXPECT_FALSE(flow.hold(park).done); // only under entry
    EXPECT_EQ(count(QStringLiteral("select count(*) from ZGT_TRNS3H")), 2);
    // Opening the workflow again empties the hold table.
    flow.open();
    EXPECT_EQ(count(QStringLiteral("select count(*) from ZGT_TRNS3H")), 0);
    // Holding writes nothing to the invoice tables.
    EXPECT_EQ(invoiceRows(), 0);
}

TEST_F(WorkflowTest, EveryKindNamesTablesAndNumberingOfTheYearDatabase)
{
    for (const DocumentKind* k : documents::allKinds()) {
        SCOPED_TRACE(k->screenClass.toStdString());
        // Screen class and kind map both ways.
        EXPECT_EQ(documents::kindForScreen(k->screenClass), k);
        // A fresh year database has no header with both a zero number and a zero amount.
        EXPECT_EQ(count(QStringLiteral("select count(*) from %1 where %2 = 0 and %3 = 0")
                            .arg(k->headerTable, k->numberColumn, k->amountColumn)), 0);
        if (!k->lineTable.isEmpty()) {
            EXPECT_EQ(count(QStringLiteral("select count(*) from %1 where %2 = 0").arg(k->lineTable, k->numberColumn)), 0);
        }
        // The number procedure must declare the named output parameter, which has parameter type
        // 1.
        EXPECT_EQ(count(QStringLiteral("select count(*) from RDB$PROCEDURE_PARAMETERS where RDB$PROCEDURE_NAME = '%1'"
                                       " and RDB$PARAMETER_NAME = '%2' and RDB$PARAMETER_TYPE = 1")
                            .arg(k->numberProcedure, k->procedureOutput)), 1);
        // Every kind's generator starts at 0 in a fresh year database.
        EXPECT_EQ(count(QStringLiteral("select gen_id(%1, 0) from RDB$DATABASE").arg(k->generator)), 0);
        if (k->hasReentryTables()) {
            EXPECT_EQ(count(QStringLiteral("select count(*) from %1, %2").arg(k->holdHeaderTable, k->holdLineTable)), 0);
        }
        Workflow flow(*s, *k);
        flow.open();
        ASSERT_TRUE(flow.insert().done);
        // With nothing on file, the provisional number is the kind's first number (2 for
        // purchases, per the test above).
        EXPECT_EQ(flow.entry().provisionalNumber, k->firstNumber);
    }
}

// Prior and Next over missing numbers land on the nearest number on file, for every kind the
// cycle serves: a gap never sends Prior back to the first document.
TEST_F(WorkflowTest, EveryKindStepsOverMissingNumbers)
{
    for (const DocumentKind* k : documents::allKinds()) {
        SCOPED_TRACE(k->screenClass.toStdString());
        for (int n : {2, 3, 7, 12})
            exec(QStringLiteral("insert into %1 (%2, TRDATE) values (%3, '2026-02-01')").arg(k->headerTable, k->numberColumn).arg(n));
        Workflow flow(*s, *k);
        flow.open();
        ASSERT_TRUE(flow.view(QStringLiteral("12")).done);
        const struct {
            int (Workflow::*move)();
            int expected;
        } steps[] = {{&Workflow::prior, 7}, {&Workflow::prior, 3}, {&Workflow::prior, 2}, {&Workflow::prior, 2},
                     {&Workflow::next, 3},  {&Workflow::next, 7},  {&Workflow::next, 12}, {&Workflow::next, 12}};
        for (const auto& step : steps) EXPECT_EQ((flow.*step.move)(), step.expected);
        // currentNumber gives the last number moved to, 12, read from the session.
        EXPECT_EQ(k->currentNumber(*s), 12);
    }
}

// In a year before the latest one only the kinds that keep their past years closed refuse a new
// document with mNoChg; the others start their entry.
TEST_F(WorkflowTest, InsertInAnEarlierYear)
{
    // Later than the current year, so the open year counts as earlier.
    s->LastYr = QStringLiteral("2027");
    const QStringList refused = {QStringLiteral("TQtyOutF"), QStringLiteral("TQtyReqF"), QStringLiteral("TQuotF"),
                                 QStringLiteral("TPOrderF"), QStringLiteral("TNoticeF")};
    for (const DocumentKind* k : documents::allKinds()) {
        SCOPED_TRACE(k->screenClass.toStdString());
        Workflow flow(*s, *k);
        flow.open();
        const documents::Reply r = flow.insert();
        const bool closed = refused.contains(k->screenClass);
        EXPECT_EQ(r.done, !closed);
        // Messages are compared as std::string so that a mismatch prints readably.
        EXPECT_EQ(r.message.toStdString(), (closed ? s->msg.mNoChg : QString()).toStdString());
        EXPECT_EQ(flow.state(), closed ? documents::State::Browse : documents::State::Entry);
    }
}

} // namespace

// The next year opened ahead of time, in December: today lies before it, so every new document
// starts on the year's first day (today would be refused as outside the year) and saves.
TEST(DefaultDocumentDate, AYearOpenedAheadOfTimeStartsOnItsFirstDay)
{
    // The year after the current one is always ahead of today, so today is never inside it.
    const int next = QDate::currentDate().year() + 1;
    const test::DataFolder f = test::makeDataFolder(QString::number(next));
    auto s = test::openSession(f);
    s->vAdmin = QStringLiteral("SV");
    const QDate first(next, 1, 1);
    const struct {
        const char* what;
        QDate date;
    } starts[] = {
        {"sales invoice", documents::SalesInvoice(*s).header.TRDATE},
        {"purchase invoice", documents::PurchaseInvoice(*s).header.TRDATE},
        {"issue voucher", documents::IssueVoucher(*s).header.TRDATE},
        {"return voucher", documents::ReturnVoucher(*s).header.TRDATE},
        {"quotation", documents::Quotation(*s).header.TRDATE},
        {"delivery note", documents::DeliveryNote(*s).header.TRDATE},
        {"purchase order", documents::PurchaseOrder(*s).header.TRDATE},
    };
    // Every document constructor starts its header date on 1 January of that year.
    for (const auto& c : starts) EXPECT_EQ(c.date, first) << c.what;

    Workflow flow(*s, documents::salesInvoiceKind());
    flow.open();
    ASSERT_TRUE(flow.insert().done);
    EXPECT_EQ(flow.entry().date, first);
    FakeWriter w(documents::salesInvoiceKind());
    // A default date of 1 January is inside the year, so the save goes through on the first
    // attempt.
    const documents::SaveResult r = flow.save(w, quickRetries());
    EXPECT_TRUE(r.ok()) << r.message.toStdString();
    EXPECT_EQ(w.calls, 1);
}
