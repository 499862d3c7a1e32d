#pragma once
// A stand-in for the tax authority's e-invoicing API on loopback, in a thread of its own: it checks
// every request as the authority would (Accept-Version V2, the unit's basic authorisation, a JSON
// body whose invoiceHash is the hash of the sent XML and whose uuid is the XML's) and answers from
// a script, one answer per request in order (the last one repeats). An answer may also be withheld
// (the connection stays open without a reply), as a slow or lost server.
//
//   test::MockAuthority mock(token, secret);
//   mock.script({{200, R"({"reportingStatus":"REPORTED"})"}});
//   ... send to mock.url() ...
//   EXPECT_TRUE(mock.problems().isEmpty());
#include <QByteArray>
#include <QJsonObject>
#include <QList>
#include <QMutex>
#include <QString>
#include <QStringList>
#include <QThread>
#include <memory>

namespace kv::test {

struct MockAnswer {
    int status = 200;
    QByteArray body;       // JSON
    bool withhold = false; // never answer this request
};

struct MockRequest {
    QString path;
    QString uuid, hash;
    QByteArray xml;
};

class MockAuthority {
public:
    MockAuthority(QString token, QString secret);
    ~MockAuthority();

    QString url() const; // http://127.0.0.1:PORT
    void script(const QList<MockAnswer>& answers);
    QList<MockRequest> requests() const;
    // What the authority would have refused: a missing header, wrong credentials, a hash that is
    // not the XML's. Empty when every request was well-formed.
    QStringList problems() const;

    // Onboarding as the authority does it: /compliance issues a certificate for the request's key
    // (signed by the stand-in's own authority) with a token and secret that the compliance checks
    // and /production/csids then take; /production/csids issues the production certificate. The
    // compliance checks answer from the script.
    void onboarding(bool on);
    QStringList issuedSerials() const;

    // Answers as the authority does for a document: the JSON of a clearance or a report.
    static QByteArray cleared(const QByteArray& xml, bool warnings = false);
    static QByteArray reported(bool warnings = false);
    static QByteArray rejected(const QString& code, const QString& message);

private:
    struct Impl;
    std::unique_ptr<Impl> d;
};

} // namespace kv::test
