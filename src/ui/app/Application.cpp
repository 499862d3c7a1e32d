/*
 * Wraps QApplication so an exception escaping any event handler is caught in notify(), counted,
 * and rethrown later inside guarded() from a zero-delay timer. Termination signals go through a
 * pipe: the handler only writes a byte, a QSocketNotifier on the read end wakes the event loop,
 * and terminationRequested() drains it, marks the run as ending and calls the stored end callback.
 */
#include "ui/app/Application.h"

#include "ui/common/Guard.h"

#include <QDialog>
#include <QPointer>
#include <QSocketNotifier>
#include <QTimer>
#include <QWidget>

#include <csignal>
#include <cstdio>
#include <exception>
#include <fcntl.h>
#include <unistd.h>

namespace kv::ui {

namespace {

int escaped_ = 0;
// Read and write ends of the signal pipe; -1 until the first install creates them.
int signalPipe_[2] = {-1, -1};

void onSignal(int)
{
    const char c = 1;
    const ssize_t n = ::write(signalPipe_[1], &c, 1); // async-signal-safe; a full pipe already has a wake-up
    (void)n;
}

} // namespace

KvApplication::KvApplication(int& argc, char** argv) : QApplication(argc, argv) {}

KvApplication::~KvApplication() = default;

int KvApplication::escapedExceptions() { return escaped_; }

bool KvApplication::notify(QObject* receiver, QEvent* event)
{
    try {
        return QApplication::notify(receiver, event);
    } catch (...) {
        ++escaped_;
        // Kept as a pointer so the exception can be rethrown after this catch has returned.
        std::exception_ptr failure = std::current_exception();
        std::fprintf(stderr, "kvstock: an exception reached the event loop (event type %d)\n", int(event->type()));
        // Shown from a queued step: this event may be a paint or a commit, where no box may open.
        QPointer<QWidget> where(activeWindow());
        QTimer::singleShot(0, this, [failure, where] { guarded(where.data(), [failure] { std::rethrow_exception(failure); }); });
        return false;
    }
}

void KvApplication::installTerminationHandlers(std::function<void()> end)
{
    end_ = std::move(end);
    // The pipe and its notifier are made once; later calls only replace end_ and the handlers.
    if (signalPipe_[0] < 0) {
        // If the pipe cannot be made, no handler is installed and the signals keep their previous
        // handling.
        if (::pipe2(signalPipe_, O_CLOEXEC | O_NONBLOCK) != 0) return;
        notifier_ = new QSocketNotifier(signalPipe_[0], QSocketNotifier::Read, this);
        connect(notifier_, &QSocketNotifier::activated, this, [this] { terminationRequested(); });
    }
    struct sigaction sa {};
    sa.sa_handler = onSignal;
    sigemptyset(&sa.sa_mask);
    sa.sa_flags = SA_RESTART;
    ::sigaction(SIGTERM, &sa, nullptr);
    ::sigaction(SIGINT, &sa, nullptr);
}

void KvApplication::terminationRequested()
{
    char buf[64];
    // The read end is non-blocking, so this loop stops once the pipe is empty; two quick signals
    // still give a single end.
    while (::read(signalPipe_[0], buf, sizeof buf) > 0) {
    }
    // Marked before end_ runs, so the automatic backup on closing is skipped.
    setRunEnding(true);
    if (end_) end_();
}

void closeEveryWindowFor(QWidget* mainWindow)
{
    setRunEnding(true);
    // Innermost first: each modal loop ends as the stack unwinds back to its opener.
    const auto windows = QApplication::topLevelWidgets();
    for (QWidget* w : windows) {
        if (w == mainWindow || !w->isVisible()) continue;
        // done(Rejected) ends that dialog's exec() as a cancel would.
        if (auto* d = qobject_cast<QDialog*>(w)) d->done(QDialog::Rejected);
        else w->close();
    }
    QPointer<QWidget> main(mainWindow);
    // Queued so the main window closes, and the loop quits, only after the dialogs' own loops have
    // returned.
    QTimer::singleShot(0, qApp, [main] {
        if (main) main->close();
        QCoreApplication::quit();
    });
}

} // namespace kv::ui
