#pragma once
// Sending the queue: standard documents for clearance, simplified ones for reporting, in the
// order of their counter. Each document is sent inside a transaction that holds its row locked,
// and its new state is committed with the authority's answer; a sender killed half way leaves the
// row as it was (pending), and the next run sends it again, which the authority answers as a
// duplicate. Two senders at once never send the same document: the second finds it locked and
// leaves it. What was accepted (reported, cleared, accepted with warnings) or rejected is never
// sent again; a rejected document is corrected by a new one.
//
//   einvoice::SendReport r = einvoice::sendPending(mainConnection, endpointOrEmpty);
//   for (const auto& l : r.lines) print(l.kind, l.number, l.status);
#include <QList>
#include <QString>
#include <functional>

namespace kv::db { class Connection; }

namespace kv::einvoice {

struct SendLine {
    QString year;
    QString kind;      // "sales", "return"
    int number = 0;
    QString status;    // the state after sending: REPORTED, CLEARED, WARNINGS, REJECTED, PENDING
    QString message;   // the authority's messages, or why it stays pending
};

struct SendReport {
    QList<SendLine> lines;
    int accepted = 0;  // reported, cleared, with warnings, or duplicates of those
    int rejected = 0;
    int pending = 0;   // still to send (no answer, busy, refused credentials)
};

// Sends every pending document. `endpoint` overrides the unit's (documents signed with a test
// certificate go only to an endpoint named here, or to the developer portal). `only`: one document
// (year, kind, number) instead of all. Throws std::runtime_error when electronic invoicing is not
// set up.
struct SendOptions {
    QString endpoint;
    QString year, kind;
    int number = 0;         // with year and kind: that document only
    int timeoutMs = 30000;
};
SendReport sendPending(db::Connection& main, const SendOptions& options = {},
                       const std::function<void(const SendLine&)>& progress = {});

} // namespace kv::einvoice
