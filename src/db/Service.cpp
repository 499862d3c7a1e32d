/*
 * Runs a Services API action, here a database backup, and passes each line of its output to a
 * callback. backupDatabase packs its arguments into BackupArgs and hands runAction a builder
 * function plus an opaque pointer to them. runAction attaches to the service manager, starts the
 * action with the buffer the builder returns, and polls for lines until a reply carries none. It
 * then detaches and throws if any line reported a failure.
 */
#include "db/Service.h"
#include "db/FbApi.h"

using namespace Firebird;

namespace kv::db {

namespace {

IService* attachService(const ServiceOptions& o)
{
    fb::Status st;
    IXpbBuilder* spb = fb::util()->getXpbBuilder(&st, IXpbBuilder::SPB_ATTACH, nullptr, 0);
    st.check();
    spb->insertString(&st, isc_spb_user_name, effectiveUser(o.user).toUtf8().constData());
    spb->insertString(&st, isc_spb_password, effectivePassword(o.password).toUtf8().constData());
    // With no server the name is "service_mgr"; otherwise it is "server:service_mgr".
    const QByteArray name = (o.server.isEmpty() ? QStringLiteral("service_mgr") : o.server + QStringLiteral(":service_mgr")).toUtf8();
    IProvider* prov = fb::master()->getDispatcher();
    IService* svc = prov->attachServiceManager(&st, name.constData(), spb->getBufferLength(&st), spb->getBuffer(&st));
    // The parameter buffer and provider are freed before the status is checked, so a failed attach
    // leaves neither behind.
    spb->dispose();
    prov->release();
    if (st.failed()) st.raise();
    return svc;
}

// Starts the action and passes on every line of its output until the service says it is done.
void runAction(const ServiceOptions& o, IXpbBuilder* (*build)(fb::Status&, const void*), const void* arg, const ServiceLine& line)
{
    IService* svc = attachService(o);
    fb::Status st;
    // The builder interprets arg; runAction never looks inside it.
    IXpbBuilder* start = build(st, arg);
    svc->start(&st, start->getBufferLength(&st), start->getBuffer(&st));
    start->dispose();
    if (st.failed()) {
        // The error is copied before detach() reuses st, so the thrown message is the start
        // failure's.
        const DbError e = fb::errorFrom(st.get());
        svc->detach(&st);
        throw e;
    }
    const unsigned char receive[] = {isc_info_svc_line};
    unsigned char buffer[16384];
    bool more = true;
    // The tool inside the service reports some failures only in its output: an error line, or
    // the question for the next volume when a backup file ends too early.
    QString failure;
    while (more) {
        svc->query(&st, 0, nullptr, sizeof receive, receive, sizeof buffer, buffer);
        if (st.failed()) {
            const DbError e = fb::errorFrom(st.get());
            fb::Status ignore;
            svc->detach(&ignore);
            throw e;
        }
        // The flag goes back to true only when a reply carries a non-empty line, so the loop ends
        // at the first reply with no text.
        more = false;
        for (const unsigned char* p = buffer; p < buffer + sizeof buffer && *p != isc_info_end;) {
            const unsigned char item = *p++;
            if (item != isc_info_svc_line) break;
            // The length is two bytes, low byte first: 0x05 0x01 gives 261.
            const unsigned length = unsigned(p[0]) | (unsigned(p[1]) << 8);
            p += 2;
            if (length > 0) {
                more = true;
                const QString text = QString::fromUtf8(reinterpret_cast<const char*>(p), int(length));
                // Only the first failure is kept, but every line still goes to the callback.
                if (failure.isEmpty() && text.contains(QLatin1String("ERROR:"))) failure = text.trimmed();
                if (failure.isEmpty() && text.contains(QLatin1String("Press return to reopen")))
                    failure = QStringLiteral("the backup file ends before the backup does");
                if (line) line(text);
            }
            p += length;
        }
    }
    svc->detach(&st);
    st.check();
    // The failure is thrown only after all output has been passed on and the service detached.
    if (!failure.isEmpty()) throw DbError(failure, {}, QString());
}

struct BackupArgs {
    QString database, file;
    BackupOptions options;
};

// Asks for verbose output so the service reports lines. Limbo transactions are always ignored.
// Non-transportable format is added when transportable is false, and no-garbage-collection when
// collectGarbage is false.
IXpbBuilder* backupSpb(fb::Status& st, const void* arg)
{
    const auto* a = static_cast<const BackupArgs*>(arg);
    IXpbBuilder* spb = fb::util()->getXpbBuilder(&st, IXpbBuilder::SPB_START, nullptr, 0);
    st.check();
    spb->insertTag(&st, isc_action_svc_backup);
    spb->insertString(&st, isc_spb_dbname, a->database.toUtf8().constData());
    spb->insertString(&st, isc_spb_bkp_file, a->file.toUtf8().constData());
    spb->insertTag(&st, isc_spb_verbose);
    int options = isc_spb_bkp_ignore_limbo;
    if (!a->options.transportable) options |= isc_spb_bkp_non_transportable;
    if (!a->options.collectGarbage) options |= isc_spb_bkp_no_garbage_collect;
    spb->insertInt(&st, isc_spb_options, options);
    st.check();
    return spb;
}

} // namespace

void backupDatabase(const ServiceOptions& o, const QString& database, const QString& backupFile, const BackupOptions& b,
                    const ServiceLine& line)
{
    // runAction is synchronous, so the pointer to this local stays valid for all of its use.
    const BackupArgs a{database, backupFile, b};
    runAction(o, backupSpb, &a, line);
}


} // namespace kv::db
