// Saving one sales invoice, purchase invoice, issue voucher or return voucher of 10, 100 and 1,000
// lines through saveDocument: on the embedded engine, and on the loopback server when
// KV_TEST_FB_SERVER / KV_TEST_FB_DIR name one (KV_BENCH_WITHOUT_ITEMMON=1: with the items'
// monthly figures' triggers off; KV_BENCH_PHASE2=1: with sales invoices and returns signed as
// electronic documents by a unit with a test certificate). Return vouchers are linked to an invoice of as many
// lines, of the open year or of the previous one (then saved over both years' databases).
// Each iteration saves the same prepared invoice again under a new number.
#include "BenchFirm.h"
#include "core/Session.h"
#include "core/Paths.h"
#include "core/Startup.h"
#include "db/Batch.h"
#include "db/Connection.h"
#include "documents/DocumentKind.h"
#include "documents/IssueVoucher.h"
#include "documents/PurchaseInvoice.h"
#include "documents/ReturnVoucher.h"
#include "documents/SalesInvoice.h"
#include "documents/Workflow.h"
#include "einvoice/Onboarding.h"
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QUuid>
#include <benchmark/benchmark.h>
#include <map>
#include <memory>

using namespace kv;

namespace {

// The session on the demo firm and every item number in ITEMNO order, read once. The line-building
// loops cycle through these item numbers.
struct Firm {
    std::unique_ptr<core::Session> session;
    QStringList items;
};

// A demo firm (created once per engine) with a session open on it.
Firm* firm(bool server)
{
    // Keyed by engine (false embedded, true server) and static, so each engine's firm is built
    // once per process and shared by every benchmark, argument and repetition. A build that fails
    // stores nothing, so the next call tries again.
    static std::map<bool, std::unique_ptr<Firm>> firms;
    // Made once; the embedded firm's data lives in its /data subdirectory. As a QTemporaryDir it
    // is removed when it is destroyed at exit.
    static QTemporaryDir local(QDir::tempPath() + QStringLiteral("/kv-bench-XXXXXX"));
    if (auto it = firms.find(server); it != firms.end()) return it->second.get();

    QString dir, host;
    if (server) {
        host = qEnvironmentVariable("KV_TEST_FB_SERVER");
        const QString base = qEnvironmentVariable("KV_TEST_FB_DIR");
        // Without both variables the server variants get null and skip, while the embedded ones
        // still run.
        if (host.isEmpty() || base.isEmpty()) return nullptr;
        // Each run gets a new directory named bench plus the first 10 hex digits of a fresh UUID,
        // so no earlier run's firm is reused.
        dir = base + QStringLiteral("/bench") + QUuid::createUuid().toString(QUuid::Id128).left(10);
        QDir().mkpath(dir);
    } else {
        dir = local.path() + QStringLiteral("/data");
    }
    auto f = std::make_unique<Firm>();
    f->session = bench::openDemoFirm(dir, host);
    // A null session is not stored, so every benchmark on this engine skips with the no-server
    // message.
    if (!f->session) return nullptr;
    core::Session& s = *f->session;
    // Set on the shared session before any document is built, so every sales invoice in the
    // process is prepared and saved under it.
    s.gXQSel = QStringLiteral("F");
    {
        // A scoped read. If the firm has fewer items than an invoice has lines, items repeat:
        // 1,000 lines over 50 items use each item 20 times.
        db::Transaction tr(*s.MainDB);
        db::Query q(tr, QStringLiteral("select ITEMNO from STOCK order by ITEMNO"));
        q.execute();
        while (q.next()) f->items << q.text(QStringLiteral("ITEMNO")).trimmed();
    }
    // KV_BENCH_WITHOUT_ITEMMON=1: the same saves without the line triggers that keep the items'
    // monthly figures, to weigh what they cost.
    if (qEnvironmentVariableIntValue("KV_BENCH_WITHOUT_ITEMMON") == 1)
        for (const char* table : {"TRANS1D", "TRANS2D", "TRANS3D", "TRANS4D"})
            s.MainDB->executeImmediate(QStringLiteral("ALTER TRIGGER %1_ITEMMON INACTIVE").arg(QString::fromLatin1(table)));
    // KV_BENCH_PHASE2=1: every sales invoice and return is signed as it is saved.
    if (qEnvironmentVariableIntValue("KV_BENCH_PHASE2") == 1) {
        // If unit setup or the test certificate fails, the firm is not stored, and this engine's
        // benchmarks skip with the no-server message.
        einvoice::SetupOptions o;
        o.unitName = QStringLiteral("Bench-Unit");
        o.serial = QStringLiteral("B-1");
        if (!einvoice::setupUnit(s, o).ok || !einvoice::useTestCertificate(s).ok) return nullptr;
    }
    // Stores and returns the firm in one step. The map owns it for the rest of the process.
    return (firms[server] = std::move(f)).get();
}

// The invoice is built and checked once before the timed loop, so only saveDocument is measured.
// Every iteration writes the same prepared invoice through a fresh writer.
void saveInvoice(benchmark::State& state, bool server)
{
    Firm* f = firm(server);
    if (!f) {
        state.SkipWithError("no server (KV_TEST_FB_SERVER, KV_TEST_FB_DIR)");
        return;
    }
    core::Session& s = *f->session;
    documents::SalesInvoice inv(s);
    // A fixed date shared by all the benchmarks' documents.
    inv.header.TRDATE = QDate(2026, 12, 31);
    inv.selectCustomer(QStringLiteral("120004"));
    for (int i = 0; i < state.range(0); ++i) {
        documents::SalesLine l;
        // Line i uses item i modulo the item count. Its unit index is 1 on even lines and 2 on odd
        // ones. Its quantity cycles 1, 2, 3 (i=0 gives 1, i=4 gives 2).
        l.ITEMNO = f->items[i % f->items.size()];
        l.UINDEX = i % 2 == 0 ? 1 : 2;
        l.QTYSOLD = core::Qty::fromInt(1 + i % 3);
        // Posting at index lines.size() appends the line at the end.
        inv.postLine(int(inv.lines.size()), l, {});
    }
    // A refusal skips the whole benchmark rather than failing inside every iteration.
    if (!inv.checkSave().ok) {
        state.SkipWithError("the invoice was refused");
        return;
    }
    for (auto _ : state) {
        documents::SalesInvoiceWriter w(s, inv);
        const documents::SaveResult r = documents::saveDocument(s, documents::salesInvoiceKind(), w);
        // The first failed save ends the benchmark, and its message becomes the skip reason.
        if (!r.ok()) {
            state.SkipWithError(qPrintable(r.message));
            return;
        }
    }
    // Lines saved per second: lines times iterations, as a rate over the elapsed time. For
    // example, 100 lines saved 50 times in 2 seconds give 2,500 lines/s.
    state.counters["lines/s"] = benchmark::Counter(double(state.range(0)) * state.iterations(), benchmark::Counter::kIsRate);
}

void savePurchase(benchmark::State& state, bool server)
{
    Firm* f = firm(server);
    if (!f) {
        state.SkipWithError("no server (KV_TEST_FB_SERVER, KV_TEST_FB_DIR)");
        return;
    }
    core::Session& s = *f->session;
    documents::PurchaseInvoice inv(s);
    inv.header.TRDATE = QDate(2026, 12, 31);
    // The exchange rate and CUSTM are set on the header, so every save carries the same
    // non-default values.
    inv.selectSupplier(QStringLiteral("200001"));
    inv.header.XRATE = *documents::Rate::parse(QStringLiteral("3.75"));
    inv.header.CUSTM = core::Money::fromInt(150);
    for (int i = 0; i < state.range(0); ++i) {
        documents::PurchaseLine l;
        l.ITEMNO = f->items[i % f->items.size()];
        l.UINDEX = i % 2 == 0 ? 1 : 2;
        l.QTYIN = core::Qty::fromInt(1 + i % 3);
        l.UCOST = core::Price::fromUnits(12345 + i);
        // Every fifth line, starting with the first (i = 0, 5, 10), carries an EDATE; the others
        // keep a null QDate.
        l.EDATE = i % 5 == 0 ? QDate(2027, 6, 30) : QDate();
        inv.postLine(int(inv.lines.size()), l, {});
    }
    if (!inv.checkSave().ok) {
        state.SkipWithError("the invoice was refused");
        return;
    }
    for (auto _ : state) {
        documents::PurchaseInvoiceWriter w(s, inv);
        const documents::SaveResult r = documents::saveDocument(s, documents::purchaseInvoiceKind(), w);
        if (!r.ok()) {
            state.SkipWithError(qPrintable(r.message));
            return;
        }
    }
    state.counters["lines/s"] = benchmark::Counter(double(state.range(0)) * state.iterations(), benchmark::Counter::kIsRate);
}

void saveIssue(benchmark::State& state, bool server)
{
    Firm* f = firm(server);
    if (!f) {
        state.SkipWithError("no server (KV_TEST_FB_SERVER, KV_TEST_FB_DIR)");
        return;
    }
    core::Session& s = *f->session;
    // gXQIss and gAcct4 stay set on the shared session, so they remain in force for any benchmark
    // that runs later on the same firm.
    s.gXQIss = QStringLiteral("F");
    s.gAcct4 = QStringLiteral("130002");
    documents::IssueVoucher v(s);
    v.header.TRDATE = QDate(2026, 12, 31);
    v.selectDebitAccount(QStringLiteral("200001"));
    for (int i = 0; i < state.range(0); ++i) {
        documents::IssueLine l;
        l.ITEMNO = f->items[i % f->items.size()];
        l.UINDEX = i % 2 == 0 ? 1 : 2;
        l.QTYOUT = core::Qty::fromInt(1 + i % 3);
        v.postLine(int(v.lines.size()), l, {});
    }
    if (!v.checkSave().ok) {
        state.SkipWithError("the voucher was refused");
        return;
    }
    for (auto _ : state) {
        documents::IssueVoucherWriter w(s, v);
        const documents::SaveResult r = documents::saveDocument(s, documents::issueVoucherKind(), w);
        if (!r.ok()) {
            state.SkipWithError(qPrintable(r.message));
            return;
        }
    }
    state.counters["lines/s"] = benchmark::Counter(double(state.range(0)) * state.iterations(), benchmark::Counter::kIsRate);
}

// An invoice of `lines` lines with plenty left to return, for customer 120004.
int invoiceToReturnFrom(db::Connection& year, const QStringList& items, int lines)
{
    // Static, so each call takes the next number (900001, 900002 and so on) across engines, years,
    // arguments and repetitions, and no number is reused within a process.
    static int next = 900000;
    const int number = ++next;
    db::Transaction tr(year);
    // The header's amounts are nominal; the return only needs the invoice number, customer and
    // lines.
    tr.execute(QStringLiteral("insert into TRANS3 (INVSEL, TRDATE, ACCTNO, TIRMS, SUBAMNT, AMOUNT, VTAX, INVTOT)"
                              " values (:N, '2026-01-05', '120004', 1, 1, 1, 0, 1)"),
               {{"N", db::toValue(number)}});
    db::Batch b(tr);
    // Each line is sold with a large quantity and nothing returned, because every timed iteration
    // returns 1 more of each line against the same invoice.
    for (int i = 0; i < lines; ++i)
        b.add(QStringLiteral("insert into TRANS3D (INVSEL, LNO, ITEMNO, UINDEX, QTYSOLD, QSOLD, QTYRET, UPRICE, UCOST, SUBAMNT,"
                             " DISVAL, DISPER, AMOUNT, VATPER, VATAMNT) values (:N, :L, :I, 2, 1000000, 1000000, 0, 12.5, 7.25,"
                             " 0, 0, 5, 0, 15, 0)"),
              {{QStringLiteral("N"), db::toValue(number)},
               {QStringLiteral("L"), db::toValue(i + 1)},
               {QStringLiteral("I"), items[i % items.size()]}});
    // The queued inserts are sent before the commit, so the header and its lines commit together.
    b.flush();
    tr.commit();
    return number;
}

// Last year's database beside the open one (a copy of the empty template), made once per firm.
std::unique_ptr<db::Connection> previousYear(core::Session& s)
{
    // The previous year's file sits in the same directory as the open one.
    const QString path = core::joinServerPath(s.mIBPath, QStringLiteral("AC2025.FDB"));
    // Copied only when absent, so a file left by an earlier call is reused. QFile works on the
    // local file system, so the directory must be reachable from this machine.
    if (!QFile::exists(path) && !QFile::copy(core::joinServerPath(s.mIBPath, QStringLiteral("AC.FDB")), path)) return nullptr;
    // Opens a new connection with the session's server and password. The caller holds it for the
    // whole benchmark.
    return db::Connection::open({s.mServer, path, QString(), s.mPWord});
}

void saveReturn(benchmark::State& state, bool server, bool lastYear)
{
    Firm* f = firm(server);
    if (!f) {
        state.SkipWithError("no server (KV_TEST_FB_SERVER, KV_TEST_FB_DIR)");
        return;
    }
    core::Session& s = *f->session;
    // Set on the shared session and left set for later benchmarks on the same firm.
    s.gQRetInv = QStringLiteral("T");
    std::unique_ptr<db::Connection> last = lastYear ? previousYear(s) : nullptr;
    if (lastYear && !last) {
        state.SkipWithError("no previous year's database");
        return;
    }
    // A new invoice with range(0) lines is written for each argument and repetition, into the
    // database of the year being measured.
    const int invoice = invoiceToReturnFrom(lastYear ? *last : *s.MainDB, f->items, int(state.range(0)));
    documents::ReturnVoucher v(s);
    v.header.TRDATE = QDate(2026, 12, 31);
    // Toggled before linking, so the invoice is looked up in the year it was written to.
    if (lastYear) v.togglePreviousYear();
    if (!v.linkInvoice(invoice).ok) {
        state.SkipWithError("the invoice was not found");
        return;
    }
    // Counts the lines that were actually linked rather than range(0). Every linked line returns a
    // quantity of 1.
    for (int i = 0; i < v.lines.size(); ++i) v.setReturnedQuantity(i, core::Qty::fromInt(1));
    if (!v.checkSave().ok) {
        state.SkipWithError("the voucher was refused");
        return;
    }
    for (auto _ : state) {
        documents::ReturnVoucherWriter w(s, v);
        const documents::SaveResult r = documents::saveDocument(s, documents::returnVoucherKind(), w);
        if (!r.ok()) {
            state.SkipWithError(qPrintable(r.message));
            return;
        }
    }
    state.counters["lines/s"] = benchmark::Counter(double(state.range(0)) * state.iterations(), benchmark::Counter::kIsRate);
}

// Each wrapper fixes the engine and, for returns, whether the invoice comes from the previous
// year.
void BM_SaveReturnEmbedded(benchmark::State& state) { saveReturn(state, false, false); }
void BM_SaveReturnServer(benchmark::State& state) { saveReturn(state, true, false); }
void BM_SaveLastYearReturnEmbedded(benchmark::State& state) { saveReturn(state, false, true); }
void BM_SaveLastYearReturnServer(benchmark::State& state) { saveReturn(state, true, true); }
void BM_SaveInvoiceEmbedded(benchmark::State& state) { saveInvoice(state, false); }
void BM_SaveIssueEmbedded(benchmark::State& state) { saveIssue(state, false); }
void BM_SaveIssueServer(benchmark::State& state) { saveIssue(state, true); }
void BM_SavePurchaseEmbedded(benchmark::State& state) { savePurchase(state, false); }
void BM_SavePurchaseServer(benchmark::State& state) { savePurchase(state, true); }
void BM_SaveInvoiceServer(benchmark::State& state) { saveInvoice(state, true); }

} // namespace

// Each benchmark runs at 10, 100 and 1,000 lines, timed in milliseconds of wall time. It is
// repeated 5 times, and only the aggregates of the repetitions are reported.
BENCHMARK(BM_SaveInvoiceEmbedded)->Arg(10)->Arg(100)->Arg(1000)->Unit(benchmark::kMillisecond)->UseRealTime()->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK(BM_SavePurchaseEmbedded)->Arg(10)->Arg(100)->Arg(1000)->Unit(benchmark::kMillisecond)->UseRealTime()->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK(BM_SavePurchaseServer)->Arg(10)->Arg(100)->Arg(1000)->Unit(benchmark::kMillisecond)->UseRealTime()->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK(BM_SaveIssueEmbedded)->Arg(10)->Arg(100)->Arg(1000)->Unit(benchmark::kMillisecond)->UseRealTime()->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK(BM_SaveIssueServer)->Arg(10)->Arg(100)->Arg(1000)->Unit(benchmark::kMillisecond)->UseRealTime()->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK(BM_SaveReturnEmbedded)->Arg(10)->Arg(100)->Arg(1000)->Unit(benchmark::kMillisecond)->UseRealTime()->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK(BM_SaveReturnServer)->Arg(10)->Arg(100)->Arg(1000)->Unit(benchmark::kMillisecond)->UseRealTime()->Repetitions(5)->ReportAggregatesOnly(true);
// The previous-year returns run only at 10 and 100 lines.
BENCHMARK(BM_SaveLastYearReturnEmbedded)->Arg(10)->Arg(100)->Unit(benchmark::kMillisecond)->UseRealTime()->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK(BM_SaveLastYearReturnServer)->Arg(10)->Arg(100)->Unit(benchmark::kMillisecond)->UseRealTime()->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK(BM_SaveInvoiceServer)->Arg(10)->Arg(100)->Arg(1000)->Unit(benchmark::kMillisecond)->UseRealTime()->Repetitions(5)->ReportAggregatesOnly(true);

int main(int argc, char** argv)
{
    // Created before any benchmark runs and kept for the whole run, so every session and document
    // is built while an application object exists.
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
