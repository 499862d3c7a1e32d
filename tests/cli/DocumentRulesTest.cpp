// A line the save cannot write, typed on its kind's screen (the model the screen drives) and
// brought in by a file: refused alike, with the screen's message (the import naming the row),
// and nothing of it reaches a table, a stock figure or a balance.
#include "accounting/Journal.h"
#include "accounting/Notices.h"
#include "accounting/Vouchers.h"
#include "admin/DocumentImport.h"
#include "core/Session.h"
#include "core/Startup.h"
#include "db/Connection.h"
#include "documents/DeliveryNote.h"
#include "documents/DocumentKind.h"
#include "documents/IssueVoucher.h"
#include "documents/PurchaseInvoice.h"
#include "documents/PurchaseOrder.h"
#include "documents/Quotation.h"
#include "documents/ReturnVoucher.h"
#include "documents/SalesInvoice.h"
#include "documents/Workflow.h"
#include "support/TestDb.h"
#include <gtest/gtest.h>
#include <functional>

using namespace kv;
using documents::Outcome;

namespace {

// Test literals are parsed by the same parsers typed text goes through, so each value carries the
// scale the parser gives it.
core::Qty qty(const char* t) { return *core::Qty::parse(QString::fromLatin1(t)); }
core::Price price(const char* t) { return *core::Price::parse(QString::fromLatin1(t)); }
core::Money money(const char* t) { return *core::Money::parse(QString::fromLatin1(t)); }

// The steps a person takes, in order, up to the first that says something: a refusal, or a value
// refused and cleared (a discount above the lines).
Outcome firstStop(std::initializer_list<std::function<Outcome()>> steps)
{
    // Steps run in order and stop at the first one whose outcome has a message, not at the first
    // that fails. A step that passes but clears a value with a message (a discount above the
    // lines) also ends the run, and any later steps never execute.
    for (const auto& step : steps)
        if (Outcome o = step(); !o.message.isEmpty()) return o;
    // Every step was silent, so the result is a plain pass with an empty message, which callers
    // compare against the expected refusal.
    return Outcome::pass();
}

// A line typed into a document of the kinds whose lines take an item, a quantity and then a
// price (the item's proposed price first, as the screen shows it).
template <class Doc, class Line, class Q, class P>
Outcome typeLine(Doc& d, const char* item, const char* q, const char* p, Q Line::*qField, P Line::*pField)
{
    // appendLine gives the new row's index. The row is copied, edited and handed back through
    // postLine so that the document, not the test, decides what the line becomes. The first post
    // passes an empty before-line, so it is taken as a new line; at that point the item's proposed
    // price is filled in.
    const int i = d.appendLine();
    Line l = d.lines[i];
    l.ITEMNO = QString::fromLatin1(item);
    l.*qField = qty(q);
    const Outcome o = d.postLine(i, l, {});
    // A refusal of the quantity ends here, and so does every quantity case that passes a null
    // price. Those cases are judged on the item and quantity alone.
    if (!o.ok || !p) return o;
    // The line is read again because the first postLine may have filled in the proposed price and
    // amounts. The typed price then overwrites that value, and lineBefore(i) makes the second post
    // an edit of an existing line.
    l = d.lines[i];
    l.*pField = price(p);
    return d.postLine(i, l, d.lineBefore(i));
}

// Always customer 120004 and item 10001. The third step is skipped when neither price nor discount
// is given, and checkSave runs last, so a line the grid accepted can still be refused when saved.
Outcome typedSale(core::Session& s, int unit, const char* q, const char* p, const char* disc)
{
    documents::SalesInvoice inv(s);
    documents::SalesLine l;
    return firstStop({[&] { return inv.selectCustomer(QStringLiteral("120004")); },
                      [&] {
                          l.ITEMNO = QStringLiteral("10001");
                          // The unit index chooses which of the item's units the quantity is
                          // counted in: the cases treat 1 as cartons of 24 and 2 as pieces.
                          l.UINDEX = unit;
                          l.QTYSOLD = qty(q);
                          return inv.postLine(0, l, {});
                      },
                      [&] {
                          if (!p && !disc) return Outcome::pass();
                          l = inv.lines.value(0, l);
                          if (p) l.UPRICE = price(p);
                          if (disc) l.DISVAL = money(disc);
                          return inv.postLine(0, l, inv.lineBefore(0));
                      },
                      [&] { return inv.checkSave(); }});
}

// One refused line, described once for both paths: the CSV the import reads and, when the grid
// accepts the text at all, the same line typed on the screen.
struct BadLine {
    const char* what;
    admin::DocumentFile file;
    const char* csv;            // the header and one document, its line on row 2
    QString message;            // the screen's refusal
    QString importMessage;      // where the import's own check speaks first (empty: `message`)
    std::function<Outcome(core::Session&)> typed; // the same line on the screen; null: the grid refuses the text
};

// One data folder serves the whole suite, and each test opens its own session on it. This is why
// everything() compares before and after inside a test rather than against fixed counts.
class DocumentRules : public ::testing::Test {
protected:
    // The FIRM flags are written and committed on a separate connection, which is closed before
    // any session opens. That way each session's loadFirmSettings in SetUp reads the new values.
    static void SetUpTestSuite()
    {
        // This year's folder: documents without a date column take today's.
        folder_ = new test::DataFolder(test::makeDataFolder(QString::number(QDate::currentDate().year()), true));
        {
            auto main = db::Connection::open({QString(), folder_->mainDb(), {}, {}});
            db::Transaction tr(*main);
            tr.execute(QStringLiteral("update FIRM set QRETINV = 'F', XQSEL = 'F', XQISS = 'F'"));
            tr.commit();
        }
        auto s = test::openSession(*folder_);
        db::Transaction tr(*s->MainDB);
        // A carton of 24 pieces, and a one-unit item of 239.63.
        tr.execute(QStringLiteral("update STOCK set QUNITS = 24, UPRICE = 120, UPRICEC = 120, UPRICE2 = 5, UCOST = 4,"
                                  " ONHAND = 480 where ITEMNO = '10001'"));
        // Item 10002 is counted in single units at 239.63. A discount of exactly that amount
        // leaves a line of 0.00, while 5000 goes above it.
        tr.execute(QStringLiteral("update STOCK set QUNITS = 1, UPRICE = 239.63, UPRICEC = 239.63, UCOST = 100,"
                                  " ONHAND = 100 where ITEMNO = '10002'"));
        // Both accounts the cases use, customer 120004 and supplier 200003, get these settings
        // before any case runs.
        tr.execute(QStringLiteral("update ACCT set CRLIMIT2 = 0, ISACTIVE = 0 where ACCTNO in ('120004', '200003')"));
        tr.commit();
    }
    static void TearDownTestSuite()
    {
        delete folder_;
        folder_ = nullptr;
    }
    // Each test gets a fresh session with firm settings and messages loaded. Refusal texts such as
    // msg.mNoItm come from msg.load, so they are only filled in after this runs.
    void SetUp() override
    {
        session = test::openSession(*folder_);
        core::Startup st(*session);
        st.loadFirmSettings();
        st.computeLTrDate();
        session->msg.load(0);
        session->vAdmin = QStringLiteral("SV");
        session->UNM = QStringLiteral("kvadmin");
    }
    // Every document, stock figure and balance: what a refused save must leave as it was.
    QString everything()
    {
        // Row counts of every document table, total on-hand stock and the summed account debits
        // and credits are joined with '/' into one string. A single equality therefore catches any
        // row written, any stock moved or any balance changed.
        return test::scalarText(*session->MainDB, QStringLiteral(
            "select (select count(*) from TRANS1) || '/' || (select count(*) from TRANS2) || '/' ||"
            " (select count(*) from TRANS3) || '/' || (select count(*) from TRANS3D) || '/' ||"
            " (select count(*) from TRANS4) || '/' || (select count(*) from QUOT) || '/' || (select count(*) from QREQ) || '/' ||"
            " (select count(*) from PORDER) || '/' || (select count(*) from RECPT) || '/' || (select count(*) from PAID) || '/' ||"
            " (select count(*) from NOTICE) || '/' || (select sum(ONHAND) from STOCK) || '/' ||"
            " (select sum(DR) || ':' || sum(CR) from ACCT) from RDB$DATABASE"));
    }

    // Shared by every test in the suite and deleted only in TearDownTestSuite, so tests must not
    // close or replace it.
    static inline test::DataFolder* folder_ = nullptr;
    std::unique_ptr<core::Session> session;
};

} // namespace

TEST_F(DocumentRules, ALineTheSaveCannotWriteIsRefusedOnEveryKindAndPath)
{
    using F = admin::DocumentFile;
    namespace t = documents::text;
    // Read once so the payment case can compare its refusal with the accounting module's text.
    const QString amountTyped = accounting::text::badLineAmount();
    // Each CSV has a header and a single document, so the offending line is always row 2. An empty
    // importMessage means the import must report the screen's own message.
    const BadLine cases[] = {
        // The sales invoice: saved without the line, its total credited all the same.
        {"sale of -2", F::Sales, "DOC,ACCTNO,ITEMNO,QTYSOLD\nS,120004,10001,-2\n", t::badQuantity(),
         QStringLiteral("QTYSOLD must be above 0"), [](core::Session& s) { return typedSale(s, 1, "-2", nullptr, nullptr); }},
        {"sale at -100", F::Sales, "DOC,ACCTNO,ITEMNO,QTYSOLD,UPRICE\nS,120004,10001,1,-100\n", t::badPrice(), {},
         [](core::Session& s) { return typedSale(s, 1, "1", "-100", nullptr); }},
        {"discount above the line", F::Sales, "DOC,ACCTNO,ITEMNO,QTYSOLD,DISVAL\nS,120004,10002,1,5000\n",
         t::discountAboveLine(), {}, [](core::Session& s) {
             documents::SalesInvoice inv(s);
             documents::SalesLine l;
             l.ITEMNO = QStringLiteral("10002");
             l.QTYSOLD = qty("1");
             return firstStop({[&] { return inv.selectCustomer(QStringLiteral("120004")); },
                               [&] { return inv.postLine(0, l, {}); },
                               [&] {
                                   l = inv.lines[0];
                                   l.DISVAL = money("5000");
                                   return inv.postLine(0, l, inv.lineBefore(0));
                               }});
         }},
        {"discount below 0", F::Sales, "DOC,ACCTNO,ITEMNO,QTYSOLD,DISVAL\nS,120004,10001,1,-5\n", t::badAmount(), {},
         [](core::Session& s) { return typedSale(s, 1, "1", nullptr, "-5"); }},
        // 1.1235 cartons of 24 are 26.964 pieces, which the item's stock (two decimals) cannot move by.
        {"base quantity past the stock's decimals", F::Sales, "DOC,ACCTNO,ITEMNO,UINDEX,QTYSOLD\nS,120004,10001,1,1.1235\n",
         t::badQuantity(), {}, [](core::Session& s) { return typedSale(s, 1, "1.1235", nullptr, nullptr); }},
        {"pieces past the stock's decimals", F::Sales, "DOC,ACCTNO,ITEMNO,UINDEX,QTYSOLD\nS,120004,10001,2,2.005\n",
         t::badQuantity(), {}, [](core::Session& s) { return typedSale(s, 2, "2.005", nullptr, nullptr); }},
        {"more decimals than the line keeps", F::Sales, "DOC,ACCTNO,ITEMNO,QTYSOLD\nS,120004,10001,1.123456789\n", {},
         QStringLiteral("QTYSOLD has more than 4 decimals: 1.123456789"), nullptr},
        {"price with more decimals", F::Sales, "DOC,ACCTNO,ITEMNO,QTYSOLD,UPRICE\nS,120004,10001,1,10.00001\n", {},
         QStringLiteral("UPRICE has more than 4 decimals: 10.00001"), nullptr},

        {"purchase of -1", F::Purchase, "DOC,ACCTNO,ITEMNO,QTYIN,UCOST\nP,200003,10001,-1,5\n", t::badQuantity(), {},
         [](core::Session& s) {
             documents::PurchaseInvoice inv(s);
             return firstStop({[&] { return inv.selectSupplier(QStringLiteral("200003")); },
                               [&] { return typeLine(inv, "10001", "-1", "5", &documents::PurchaseLine::QTYIN, &documents::PurchaseLine::UCOST); }});
         }},
        {"purchase at -5", F::Purchase, "DOC,ACCTNO,ITEMNO,QTYIN,UCOST\nP,200003,10001,1,-5\n", t::badPrice(), {},
         [](core::Session& s) {
             documents::PurchaseInvoice inv(s);
             return firstStop({[&] { return inv.selectSupplier(QStringLiteral("200003")); },
                               [&] { return typeLine(inv, "10001", "1", "-5", &documents::PurchaseLine::QTYIN, &documents::PurchaseLine::UCOST); }});
         }},
        {"issue of -1", F::Issue, "DOC,ACCTNO,ITEMNO,QTYOUT\nI,200003,10002,-1\n", t::badQuantity(),
         QStringLiteral("QTYOUT must not be below 0"), [](core::Session& s) {
             documents::IssueVoucher v(s);
             return firstStop({[&] { return v.selectDebitAccount(QStringLiteral("200003")); },
                               [&] { return typeLine(v, "10002", "-1", nullptr, &documents::IssueLine::QTYOUT, &documents::IssueLine::UCOST); }});
         }},
        {"issue at -1", F::Issue, "DOC,ACCTNO,ITEMNO,QTYOUT,UCOST\nI,200003,10002,1,-1\n", t::badPrice(), {},
         [](core::Session& s) {
             documents::IssueVoucher v(s);
             return firstStop({[&] { return v.selectDebitAccount(QStringLiteral("200003")); },
                               [&] { return typeLine(v, "10002", "1", "-1", &documents::IssueLine::QTYOUT, &documents::IssueLine::UCOST); }});
         }},
        {"return of -1", F::Return, "DOC,ACCTNO,ITEMNO,QTYRET\nR,120004,10002,-1\n", t::badQuantity(),
         QStringLiteral("QTYRET must not be below 0"), [](core::Session& s) {
             documents::ReturnVoucher v(s);
             return firstStop({[&] { return v.selectAccount(QStringLiteral("120004")); },
                               [&] { return typeLine(v, "10002", "-1", nullptr, &documents::ReturnLine::QTYRET, &documents::ReturnLine::UPRICE); }});
         }},
        {"return at -1", F::Return, "DOC,ACCTNO,ITEMNO,QTYRET,UPRICE\nR,120004,10002,1,-1\n", t::badPrice(), {},
         [](core::Session& s) {
             documents::ReturnVoucher v(s);
             return firstStop({[&] { return v.selectAccount(QStringLiteral("120004")); },
                               [&] { return typeLine(v, "10002", "1", "-1", &documents::ReturnLine::QTYRET, &documents::ReturnLine::UPRICE); }});
         }},
        {"return past the stock's decimals", F::Return, "DOC,ACCTNO,ITEMNO,QTYRET\nR,120004,10002,2.005\n", t::badQuantity(), {},
         [](core::Session& s) {
             documents::ReturnVoucher v(s);
             return firstStop({[&] { return v.selectAccount(QStringLiteral("120004")); },
                               [&] { return typeLine(v, "10002", "2.005", nullptr, &documents::ReturnLine::QTYRET, &documents::ReturnLine::UPRICE); }});
         }},
        {"order at -1", F::PurchaseOrder, "DOC,ACCTNO,ITEMNO,QTYREQ,UPRICE\nO,200003,10002,1,-1\n", t::badPrice(), {},
         [](core::Session& s) {
             documents::PurchaseOrder o(s);
             return firstStop({[&] { return o.selectAccount(QStringLiteral("200003")); },
                               [&] { return typeLine(o, "10002", "1", "-1", &documents::OrderLine::QTYREQ, &documents::OrderLine::UPRICE); }});
         }},
        {"quotation of -1", F::Quotation, "DOC,ACCTNO,ITEMNO,QTYREQ\nQ,120004,10002,-1\n", t::badQuantity(),
         QStringLiteral("QTYREQ must not be below 0"), [](core::Session& s) {
             documents::Quotation q(s);
             return firstStop({[&] { return q.selectAccount(QStringLiteral("120004")); },
                               [&] { return typeLine(q, "10002", "-1", nullptr, &documents::QuotationLine::QTYREQ, &documents::QuotationLine::UPRICE); }});
         }},
        {"quotation discount above the lines", F::Quotation, "DOC,ACCTNO,DISVAL,ITEMNO,QTYREQ\nQ,120004,1000,10002,1\n",
         t::discountAboveTotal(), {}, [](core::Session& s) {
             documents::Quotation q(s);
             return firstStop({[&] { return q.selectAccount(QStringLiteral("120004")); },
                               [&] { return typeLine(q, "10002", "1", nullptr, &documents::QuotationLine::QTYREQ, &documents::QuotationLine::UPRICE); },
                               [&] { return q.setDiscountValue(money("1000")); }});
         }},
        {"delivery note at -1", F::DeliveryNote, "DOC,ACCTNO,ITEMNO,QTYREQ,UPRICE\nN,120004,10002,1,-1\n", t::badPrice(), {},
         [](core::Session& s) {
             documents::DeliveryNote n(s);
             return firstStop({[&] { return n.selectAccount(QStringLiteral("120004")); },
                               [&] { return typeLine(n, "10002", "1", "-1", &documents::DeliveryLine::QTYREQ, &documents::DeliveryLine::UPRICE); }});
         }},
        {"payment line of -5", F::Payment, "DOC,ACCTNO,DR\nV,200003,-5\n", amountTyped, {}, [](core::Session& s) {
             accounting::PaymentEntry e(s);
             const int i = e.appendLine();
             accounting::PaymentLine l = e.payment.lines[i];
             l.ACCTNO = QStringLiteral("200003");
             l.DR = money("-5");
             return e.postLine(i, l);
         }},
        {"receipt of -5", F::Receipt, "DOC,ACCTNO,CR\nC,120004,-5\n", accounting::text::incompleteVoucher(), {},
         [](core::Session& s) {
             accounting::ReceiptEntry e(s);
             return firstStop({[&] { return e.selectPayer(QStringLiteral("120004")); },
                               [&] {
                                   e.receipt.CR = money("-5");
                                   return e.checkSave();
                               }});
         }},
        // A notice of 100 on both sides changes the balance by nothing and both totals by 100.
        {"notice with equal sides", F::Notice, "DOC,ACCTNO,DR,CR\nT,120004,100,100\n", accounting::text::enterAmount(), {},
         [](core::Session& s) {
             accounting::NoticeEntry e(s);
             e.notice.ACCTNO = QStringLiteral("120004");
             e.notice.DR = e.notice.CR = money("100");
             return e.checkSave();
         }},
        {"notice below 0", F::Notice, "DOC,ACCTNO,DR\nT,120004,-5\n", accounting::text::enterAmount(), {}, [](core::Session& s) {
             accounting::NoticeEntry e(s);
             e.notice.ACCTNO = QStringLiteral("120004");
             e.notice.DR = money("-5");
             return e.checkSave();
         }},
    };

    // Taken before any case runs. Neither path may save, so the snapshot must still match after
    // all of them.
    const QString before = everything();
    for (const BadLine& c : cases) {
        SCOPED_TRACE(c.what);
        // Cases with no typed step are ones the grid refuses as text, so only the import is
        // checked for them.
        if (c.typed) EXPECT_EQ(c.typed(*session).message, c.message);
        const admin::DocumentImportResult r = admin::importDocuments(*session, c.file, QByteArray(c.csv));
        EXPECT_FALSE(r.ok);
        // Exactly one problem is expected per case. The general error is printed so a failure that
        // never reached the row check can still be diagnosed.
        ASSERT_EQ(r.problems.size(), 1u) << r.error.toStdString();
        // Row 1 is the header, so the document's line is row 2.
        EXPECT_EQ(r.problems[0].line, 2);
        EXPECT_EQ(r.problems[0].reason, c.importMessage.isEmpty() ? c.message : c.importMessage);
    }
    // Every case, typed or imported, left all tables, stock and balances exactly as they were.
    EXPECT_EQ(everything(), before);

    // The sound lines next to them still come in.
    const admin::DocumentImportResult good = admin::importDocuments(
        *session, F::Sales, QByteArray("DOC,ACCTNO,ITEMNO,UINDEX,QTYSOLD,DISVAL\nS,120004,10001,1,1.25,10\nS,,10002,1,1,239.63\n"));
    // On failure this shows the first row problem if there is one, or the general error otherwise.
    ASSERT_TRUE(good.ok) << (good.problems.empty() ? good.error : good.problems[0].reason).toStdString();
    // 1.25 cartons are 30 pieces; the second line is given away whole.
    EXPECT_EQ(test::scalarText(*session->MainDB, QStringLiteral("select list(QSOLD || ':' || AMOUNT, ' ') from TRANS3D"
                                                               " where INVSEL = %1").arg(good.saved[0].second)),
              QStringLiteral("30.0000:140.00 1.0000:0.00"));
}

// Whatever a caller skipped, the writers refuse what they cannot write before anything is: a line
// of -2 put straight into the invoice (as the screen let it in), a priced line without an item,
// a notice with equal sides.
TEST_F(DocumentRules, TheWritersRefuseWhatTheCheckBeforeThemWouldHave)
{
    const QString before = everything();
    // Builds an invoice the screen accepts, then lets spoil change its lines directly, skipping
    // postLine. recomputeTotals keeps the totals consistent with the spoiled lines, so only the
    // writer's own check can refuse the save.
    const auto saveSale = [&](const std::function<void(documents::SalesInvoice&)>& spoil) {
        documents::SalesInvoice inv(*session);
        EXPECT_TRUE(inv.selectCustomer(QStringLiteral("120004")).ok);
        documents::SalesLine l;
        l.ITEMNO = QStringLiteral("10002");
        l.QTYSOLD = qty("1");
        EXPECT_TRUE(inv.postLine(0, l, {}).ok);
        spoil(inv);
        inv.recomputeTotals();
        documents::SalesInvoiceWriter w(*session, inv);
        return documents::saveDocument(*session, documents::salesInvoiceKind(), w);
    };
    // Amounts are recomputed from the quantity of -2, so the line is internally consistent and
    // only its sign is wrong.
    const documents::SaveResult negative = saveSale([](documents::SalesInvoice& inv) {
        inv.lines[0].QTYSOLD = qty("-2");
        documents::computeLineAmounts(inv.lines[0]);
    });
    EXPECT_EQ(negative.status, documents::SaveStatus::Refused);
    EXPECT_EQ(negative.message, documents::text::badQuantity());
    // Appended straight into the lines with a price of 50 and computed amounts, but with no
    // ITEMNO.
    const documents::SaveResult noItem = saveSale([](documents::SalesInvoice& inv) {
        documents::SalesLine l;
        l.QTYSOLD = qty("1");
        l.UPRICE = price("50");
        documents::computeLineAmounts(l);
        inv.lines.append(l);
    });
    EXPECT_EQ(noItem.status, documents::SaveStatus::Refused);
    // The expected text comes from the messages loaded in SetUp.
    EXPECT_EQ(noItem.message, session->msg.mNoItm);

    // Goes straight to the writer with no checkSave, so the date is set by hand. The equal sides
    // of 100 are what the writer must refuse on its own.
    accounting::NoticeEntry e(*session);
    e.notice.ACCTNO = QStringLiteral("120004");
    e.notice.TRDATE = QDate::currentDate();
    e.notice.DR = e.notice.CR = money("100");
    accounting::NoticeWriter w(*session, e);
    const documents::SaveResult notice = documents::saveDocument(*session, documents::noticeKind(), w);
    EXPECT_EQ(notice.status, documents::SaveStatus::Refused);
    EXPECT_EQ(notice.message, accounting::text::enterAmount());
    // None of the three refused saves wrote a row, moved stock or touched a balance.
    EXPECT_EQ(everything(), before);
}
