// kvadmin einvoice ...: the signing unit's set-up and onboarding, the signed documents' XML, hash
// and verification, and sending the queue, through the same functions as the screens.
#include "cli/Commands.h"
#include "core/SafeFile.h"
#include "core/Session.h"
#include "db/Connection.h"
#include "einvoice/Hash.h"
#include "einvoice/Onboarding.h"
#include "einvoice/Sender.h"
#include "einvoice/Signer.h"
#include "einvoice/Store.h"
#include <QFile>

namespace kv::cli {

namespace {

// Reads the whole file into memory for hash and verify. A file that cannot be opened, or whose
// size is over 64 MiB (67,108,864 bytes), throws CliError. The size is checked before readAll, so
// an oversized file is never read in.
QByteArray readWhole(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) throw CliError(QStringLiteral("cannot read %1: %2").arg(path, f.errorString()));
    if (f.size() > 64 * 1024 * 1024) throw CliError(QStringLiteral("%1 is larger than 64 MiB; no invoice is").arg(path));
    return f.readAll();
}

// Creates or truncates the file and writes all of the data. A short write (fewer bytes than
// data.size()) or a failed flush counts as a failure and throws CliError with QFile's error text.
void writeWhole(const QString& path, const QByteArray& data)
{
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(data) != data.size() || !f.flush())
        throw CliError(QStringLiteral("cannot write %1: %2").arg(path, f.errorString()));
}

// Turns a step's result into output and an exit status. Success prints the message on stdout and
// returns 0; failure prints it on stderr after "kvadmin: " and returns 1. In both cases the
// details go to stderr, indented by two spaces.
int result(const einvoice::StepResult& r, Io& io)
{
    (r.ok ? io.out : io.err) << (r.ok ? QString() : QStringLiteral("kvadmin: ")) << r.message << '\n';
    for (const QString& d : r.details)
        io.err << "  " << d << '\n';
    return r.ok ? 0 : 1;
}

// Both --name and --serial must hold more than whitespace, else it is a usage error (status 2).
// --mode, when given, must be a name environmentFromName accepts; when absent, the environment
// keeps SetupOptions' own value. These checks run before the session is opened, so bad arguments
// touch no database.
int setup(const Args& args, Io& io)
{
    einvoice::SetupOptions o;
    o.unitName = args.value(QStringLiteral("name"));
    o.serial = args.value(QStringLiteral("serial"));
    if (o.unitName.trimmed().isEmpty() || o.serial.trimmed().isEmpty())
        throw usageError(QStringLiteral("usage: kvadmin einvoice setup --name UNIT --serial SERIAL [--mode developer|simulation|production] [--csr FILE]"));
    const QString mode = args.value(QStringLiteral("mode"));
    if (!mode.isEmpty()) {
        const auto e = einvoice::environmentFromName(mode);
        if (!e) throw usageError(QStringLiteral("--mode is developer, simulation or production"));
        o.environment = *e;
    }
    auto s = openAdminSession(args);
    QByteArray csr;
    const einvoice::StepResult r = einvoice::setupUnit(*s, o, &csr);
    // The signing request that setupUnit fills in is written only after a successful step and only
    // with --csr, so a failed setup writes no file.
    if (r.ok && args.has(QStringLiteral("csr"))) writeWhole(args.value(QStringLiteral("csr")), csr);
    return result(r, io);
}

int xml(const Args& args, Io& io)
{
    const QString kind = args.positional.value(1);
    bool ok = false;
    // A missing or non-numeric NUMBER leaves ok false, so it falls into the same usage error as a
    // wrong kind or a missing --out.
    const int number = args.positional.value(2).toInt(&ok);
    if ((kind != QLatin1String("sales") && kind != QLatin1String("return")) || !ok || args.value(QStringLiteral("out")).isEmpty())
        throw usageError(QStringLiteral("usage: kvadmin einvoice xml sales|return NUMBER --out FILE"));
    auto s = openAdminSession(args);
    db::Transaction tr(*s->FirmDB);
    // The document is looked up for the session's year with its spaces trimmed. The transaction is
    // committed straight after, before the file is written.
    const auto d = einvoice::findDocument(tr, s->CurrYr.trimmed(), kind, number);
    tr.commit();
    if (!d) {
        io.err << "kvadmin: " << kind << ' ' << number << " of " << s->CurrYr << " was not signed\n";
        return 1;
    }
    writeWhole(args.value(QStringLiteral("out")), d->xml);
    io.out << args.value(QStringLiteral("out")) << ": " << d->xml.size() << " bytes, " << d->status << '\n';
    return 0;
}

// Prints one summary line for the signing unit, then one line per stored document. With no unit it
// says so and exits 0 after committing. --pending is passed as listDocuments' first argument; the
// other two are fixed at 0 and false.
int status(const Args& args, Io& io)
{
    auto s = openAdminSession(args);
    db::Transaction tr(*s->FirmDB);
    const auto unit = einvoice::loadUnit(tr);
    if (!unit) {
        tr.commit();
        io.out << "electronic invoicing is not set up\n";
        return 0;
    }
    io.out << "unit " << unit->name << ", " << einvoice::environmentName(unit->environment) << ", "
           << (unit->phase2 ? "signing" : "not signing") << ", step " << unit->state;
    if (unit->certificateExpiry.isValid())
        io.out << ", certificate " << (unit->testCertificate ? "(test) " : "") << "valid until "
               << unit->certificateExpiry.toString(QStringLiteral("yyyy-MM-dd"));
    io.out << ", counter " << unit->icv << '\n';
    const auto docs = einvoice::listDocuments(tr, args.has(QStringLiteral("pending")), 0, false);
    tr.commit();
    for (const einvoice::StoredDocument& d : docs) {
        io.out << d.year << ' ' << d.kind << ' ' << d.number << " ICV " << d.icv << ' ' << d.status
               << (d.simplified ? " simplified" : " standard") << (d.test ? " test" : "");
        if (d.tries > 0) io.out << " tries " << d.tries;
        // The messages are copied and their line breaks turned into spaces, so each document stays
        // on one output line.
        if (!d.messages.isEmpty()) io.out << ": " << QString(d.messages).replace(QLatin1Char('\n'), QLatin1Char(' '));
        io.out << '\n';
    }
    return 0;
}

int send(const Args& args, Io& io)
{
    auto s = openAdminSession(args);
    einvoice::SendOptions o;
    o.endpoint = args.value(QStringLiteral("endpoint"));
    // The callback prints each document's outcome as sendPending reports it and flushes stdout, so
    // progress shows line by line. Per-document messages go to stderr.
    const einvoice::SendReport r = einvoice::sendPending(*s->FirmDB, o, [&](const einvoice::SendLine& l) {
        io.out << l.kind << ' ' << l.number << ' ' << l.status << '\n';
        if (!l.message.isEmpty()) io.err << "  " << l.kind << ' ' << l.number << ": " << l.message << '\n';
        io.out.flush();
    });
    io.err << "kvadmin: " << r.accepted << " accepted, " << r.rejected << " rejected, " << r.pending << " still pending\n";
    // Only a run that leaves nothing rejected and nothing pending exits 0.
    return r.rejected > 0 || r.pending > 0 ? 1 : 0;
}

} // namespace

// Dispatches on the first positional word. onboard and renew check for a non-blank --otp before
// opening a session, so a missing one fails with status 2 and no database work; --endpoint is
// passed as given, empty when absent. hash and verify work on the file alone and open no session.
int runEInvoice(const Args& args, Io& io)
{
    const QString what = args.positional.value(0);
    if (what == QLatin1String("setup")) return setup(args, io);
    if (what == QLatin1String("onboard") || what == QLatin1String("renew")) {
        if (args.value(QStringLiteral("otp")).trimmed().isEmpty()) throw usageError(QStringLiteral("einvoice %1 needs --otp OTP").arg(what));
        auto s = openAdminSession(args);
        return result(what == QLatin1String("onboard")
                          ? einvoice::onboardUnit(*s, args.value(QStringLiteral("otp")), args.value(QStringLiteral("endpoint")))
                          : einvoice::renewUnit(*s, args.value(QStringLiteral("otp")), args.value(QStringLiteral("endpoint"))),
                      io);
    }
    if (what == QLatin1String("test-certificate")) {
        // --days defaults to 365; when given, it must parse as a number from 1 to 3650.
        int days = 365;
        if (args.has(QStringLiteral("days"))) {
            bool ok = false;
            days = args.value(QStringLiteral("days")).toInt(&ok);
            if (!ok || days < 1 || days > 3650) throw usageError(QStringLiteral("--days is a number of days from 1 to 3650"));
        }
        auto s = openAdminSession(args);
        return result(einvoice::useTestCertificate(*s, days), io);
    }
    if (what == QLatin1String("xml")) return xml(args, io);
    if (what == QLatin1String("hash") || what == QLatin1String("verify")) {
        const QString file = args.positional.value(1);
        if (file.isEmpty() || args.positional.size() != 2) throw usageError(QStringLiteral("usage: kvadmin einvoice %1 FILE").arg(what));
        const QByteArray x = readWhole(file);
        if (what == QLatin1String("hash")) {
            // An exception from invoiceHash is reported as this file's failure with status 1
            // instead of escaping the command. The hash is printed in Base64.
            try {
                io.out << QString::fromLatin1(einvoice::invoiceHash(x).toBase64()) << '\n';
            } catch (const std::exception& e) {
                io.err << "kvadmin: " << file << ": " << e.what() << '\n';
                return 1;
            }
            return 0;
        }
        // verify returns its findings as text; an empty list is the only case reported as
        // verified.
        const QStringList problems = einvoice::verify(x);
        if (problems.isEmpty()) {
            io.out << file << ": verified\n";
            return 0;
        }
        for (const QString& p : problems)
            io.err << file << ": " << p << '\n';
        return 1;
    }
    if (what == QLatin1String("send")) return send(args, io);
    if (what == QLatin1String("status")) return status(args, io);
    throw usageError(QStringLiteral("usage: kvadmin einvoice setup|onboard|renew|test-certificate|xml|hash|verify|send|status (see kvadmin help einvoice)"));
}

} // namespace kv::cli
