#pragma once
// The program's application object. Its notify() is the last net under the screens' command
// boundaries: an exception that still reaches it is logged, counted and shown from a queued
// step, never passed on into Qt. It also turns SIGTERM and SIGINT into an orderly end from the
// event loop (the embedded database engine installs handlers of its own when it loads, so ours
// are installed after the first attachment).
#include <QApplication>
#include <functional>

class QSocketNotifier;
class QWidget;

namespace kv::ui {

class KvApplication : public QApplication {
public:
    KvApplication(int& argc, char** argv);
    ~KvApplication() override;

    bool notify(QObject* receiver, QEvent* event) override;

    // Exceptions that reached notify() during the run (tests check that none did).
    static int escapedExceptions();

    // Installs the handlers of SIGTERM and SIGINT; on either, `end` runs from the event loop.
    // Call again after loading the database engine: the handlers replace the engine's.
    void installTerminationHandlers(std::function<void()> end);

private:
    void terminationRequested();
    std::function<void()> end_;
    QSocketNotifier* notifier_ = nullptr;
};

// Ending the run because of a signal: the open screens are closed without questions (an entry
// under way is rolled back, as closing it does), then the main window closes as its exit command
// does. Returns at once; the closing happens as the screens' event loops unwind.
void closeEveryWindowFor(QWidget* mainWindow);

} // namespace kv::ui
