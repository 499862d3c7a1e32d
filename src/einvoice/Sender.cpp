/*
 * Sends the unit's pending documents to the authority one by one in counter order and records each
 * answer. pendingDocuments() lists the queue in its own short transaction; sendPending() then
 * opens one transaction per document, locks and reads its XML, sends it, and writes the new state
 * before committing, while finish() counts each line and passes it to `progress`. A stop flag kept
 * across the loop leaves every later document pending once the authority cannot be reached or
 * refuses the credentials.
 */
#include "einvoice/Sender.h"
#include "db/Connection.h"
#include "db/Error.h"
#include "einvoice/Api.h"
#include "einvoice/Store.h"
#include <QJsonObject>

namespace kv::einvoice {

namespace {

struct Pending {
    qint64 icv = 0;
    QString year, kind, uuid, hash;
    int number = 0;
    bool simplified = true;
    bool test = false;
};

// Only unit 1's PENDING rows; a positive number adds the year, kind and number filter for that one
// document. The list is read once, so documents queued during the run wait for the next run.
QList<Pending> pendingDocuments(db::Connection& main, const SendOptions& o)
{
    db::Transaction tr(main);
    QString sql = QStringLiteral("select ICV, FYEAR, KIND, DOCNO, UUID, IHASH, SIMPL, TESTDOC from EINVDOC"
                                 " where UNITID = 1 and STATUS = 'PENDING'");
    if (o.number > 0) sql += QStringLiteral(" and FYEAR = :FYEAR and KIND = :KIND and DOCNO = :DOCNO");
    sql += QStringLiteral(" order by ICV");
    db::Query q(tr, sql);
    if (o.number > 0) q.bind(QStringLiteral("FYEAR"), o.year).bind(QStringLiteral("KIND"), o.kind).bind(QStringLiteral("DOCNO"), o.number);
    q.execute();
    QList<Pending> out;
    while (q.next()) {
        Pending p;
        p.icv = q.integer(0);
        p.year = q.text(1);
        p.kind = q.text(2);
        p.number = int(q.integer(3));
        p.uuid = q.text(4);
        p.hash = q.text(5);
        p.simplified = q.text(6).trimmed() == QLatin1String("T");
        p.test = q.text(7).trimmed() == QLatin1String("T");
        out.append(p);
    }
    tr.commit();
    return out;
}

} // namespace

SendReport sendPending(db::Connection& main, const SendOptions& o, const std::function<void(const SendLine&)>& progress)
{
    const std::optional<Unit> unit = loadUnit(main);
    if (!unit || unit->certificate.isEmpty()) throw std::runtime_error("electronic invoicing is not set up (kvadmin einvoice setup)");
    const QString endpoint = o.endpoint.trimmed().isEmpty() ? unit->effectiveEndpoint() : o.endpoint.trimmed();
    const Api api(endpoint, o.timeoutMs);
    // A prefix match on the production default, so any path under that address counts as
    // production.
    const bool productionEndpoint = endpoint.startsWith(defaultEndpoint(Environment::Production));

    SendReport report;
    bool stop = false; // the authority cannot be reached, or refuses the credentials: the rest waits
    for (const Pending& p : pendingDocuments(main, o)) {
        SendLine line{p.year, p.kind, p.number, state::pending, {}};
        auto finish = [&] {
            if (line.status == state::pending) ++report.pending;
            else if (line.status == state::rejected) ++report.rejected;
            else ++report.accepted;
            report.lines.append(line);
            if (progress) progress(line);
        };
        if (stop) {
            line.message = QStringLiteral("not sent: the earlier document could not be sent");
            finish();
            continue;
        }
        // A test document is held when the endpoint is production, or when no endpoint was named
        // and the unit is not in the developer environment; a Developer unit with no override
        // sends it to the developer default.
        if (p.test && (productionEndpoint || (o.endpoint.trimmed().isEmpty() && unit->environment != Environment::Developer))) {
            line.message = QStringLiteral("signed with a test certificate: sent only to an endpoint named with --endpoint or to the developer portal");
            finish();
            continue;
        }

        db::Transaction tr(main);
        QByteArray xml;
        try {
            // The lock keeps a second sender off this row until this transaction ends, and the
            // STATUS condition makes a row already moved on by another sender return nothing. That
            // continue skips finish(), so such a document is neither counted nor listed.
            db::Query q(tr, QStringLiteral("select XML from EINVDOC where UNITID = 1 and ICV = :ICV and STATUS = 'PENDING' with lock"));
            q.bind(QStringLiteral("ICV"), std::int64_t(p.icv));
            q.execute();
            if (!q.next()) continue; // sent meanwhile by another workstation
            xml = q.blob(QStringLiteral("XML"));
        } catch (const db::DbError& e) {
            if (!e.isBusy()) throw;
            line.message = QStringLiteral("being sent by another workstation");
            finish();
            continue;
        }

        // Simplified documents are reported and standard ones cleared; when clearance is off the
        // same XML is reported instead, and an answer that still says ClearanceOff leaves it
        // pending.
        Reply r = p.simplified ? api.report(unit->token, unit->secret, p.hash, p.uuid, xml)
                               : api.clear(unit->token, unit->secret, p.hash, p.uuid, xml);
        Outcome out = outcomeOf(r);
        if (out == Outcome::ClearanceOff) { // clearance is off for now: standard documents are reported
            r = api.report(unit->token, unit->secret, p.hash, p.uuid, xml);
            out = outcomeOf(r);
        }
        QByteArray cleared;
        const QStringList messages = r.messages();
        switch (out) {
        case Outcome::Accepted:
        case Outcome::AcceptedWithWarnings:
            // An accepted standard document counts as cleared only when the answer carries
            // clearedInvoice; its decoded bytes are kept, and an absent field decodes to nothing,
            // so no CLEARED update follows.
            line.status = out == Outcome::AcceptedWithWarnings ? state::warnings
                          : p.simplified || r.body.value(QStringLiteral("clearedInvoice")).isUndefined() ? state::reported
                                                                                                           : state::cleared;
            cleared = QByteArray::fromBase64(r.body.value(QStringLiteral("clearedInvoice")).toString().toLatin1());
            break;
        case Outcome::Duplicate:
            line.status = p.simplified ? state::reported : state::cleared;
            break;
        case Outcome::Rejected: line.status = state::rejected; break;
        case Outcome::Unauthorised:
        case Outcome::Retry:
            // Only these two outcomes stop the run; a plain failure leaves this document pending
            // and the loop goes on.
            stop = true;
            [[fallthrough]];
        case Outcome::ClearanceOff:
        case Outcome::Failed: line.status = state::pending; break;
        }
        line.message = messages.join(QStringLiteral("; "));
        if (out == Outcome::Duplicate && line.message.isEmpty()) line.message = QStringLiteral("already received by the authority");
        if (out == Outcome::Unauthorised && line.message.isEmpty()) line.message = QStringLiteral("the authority refused the unit's credentials");

        // TRIES grows and SENTAT is set on every answer, pending ones included; the commit below
        // stores the state and releases the row lock together.
        db::Query u(tr, QStringLiteral("update EINVDOC set STATUS = :STATUS, MESSAGES = :MESSAGES, TRIES = TRIES + 1,"
                                       " SENTAT = current_timestamp where UNITID = 1 and ICV = :ICV"));
        u.bind(QStringLiteral("STATUS"), line.status);
        u.bind(QStringLiteral("MESSAGES"), line.message.isEmpty() ? db::Value(db::Null{}) : db::Value(line.message.toUtf8()));
        u.bind(QStringLiteral("ICV"), std::int64_t(p.icv));
        u.execute();
        if (!cleared.isEmpty())
            tr.execute(QStringLiteral("update EINVDOC set CLEARED = :CLEARED where UNITID = 1 and ICV = :ICV"),
                       {{"CLEARED", cleared}, {"ICV", std::int64_t(p.icv)}});
        tr.commit();
        finish();
    }
    return report;
}

} // namespace kv::einvoice
