/*
 * Terminal helpers for kvadmin: whether stdin and stderr are terminals, prompts written to stderr
 * with the answer read from stdin (echo optionally off), and SIGTERM/SIGINT handlers. The handlers
 * note the signal in `received` and then hand it to whatever handler was installed before, kept in
 * `previous`. watchTermination fills both. onSignal reads `previous` and writes `received`.
 * terminationSignal and terminationText read the result afterwards, so a caller can report why the
 * work stopped.
 */
#include "cli/Terminal.h"
#include <csignal>
#include <cstdio>
#include <cstring>
#include <iostream>
#include <string>
#include <termios.h>
#include <unistd.h>

namespace kv::cli {

// isatty returns 1 only for a terminal, so a pipe or a file reads as false.
bool stdinIsTerminal() { return isatty(STDIN_FILENO) == 1; }
bool stderrIsTerminal() { return isatty(STDERR_FILENO) == 1; }

namespace {

// Shows `prompt` on stderr and reads one line from stdin, echoed or not.
std::optional<QString> ask(const QString& prompt, bool hidden) {
    std::fputs(prompt.toLocal8Bit().constData(), stderr);
    std::fflush(stderr);
    termios old{};
    // Echo is switched off only when hidden input is asked for and stdin's terminal settings can
    // be read. Piped input is read the same way, just without the terminal change.
    const bool quiet = hidden && tcgetattr(STDIN_FILENO, &old) == 0;
    if (quiet) {
        termios noEcho = old;
        noEcho.c_lflag &= ~tcflag_t(ECHO);
        // ECHONL still echoes the Enter key's newline, so the next output starts on a fresh line.
        noEcho.c_lflag |= ECHONL;
        // TCSAFLUSH discards input typed before the prompt, so it cannot become part of the
        // answer.
        tcsetattr(STDIN_FILENO, TCSAFLUSH, &noEcho);
    }
    std::string line;
    const bool got = bool(std::getline(std::cin, line));
    // The old settings are restored before the end-of-input check, so a hidden prompt never leaves
    // the terminal silent.
    if (quiet) tcsetattr(STDIN_FILENO, TCSAFLUSH, &old);
    if (!got) return std::nullopt;
    // A trailing carriage return from CRLF input is removed.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    return QString::fromLocal8Bit(line.data(), qsizetype(line.size()));
}

} // namespace

std::optional<QString> readHidden(const QString& prompt) { return ask(prompt, true); }
std::optional<QString> readLine(const QString& prompt) { return ask(prompt, false); }

namespace {

// Written in the handler and read by terminationSignal. 0 means no signal has arrived.
volatile std::sig_atomic_t received = 0;
// Index 0 holds SIGTERM's old action and index 1 SIGINT's, matching the order of `watched`.
struct sigaction previous[2]; // SIGTERM, SIGINT as they were

const char* lineFor(int sig) {
    return sig == SIGINT ? "kvadmin: stopped by SIGINT (Ctrl+C); the work under way was rolled back, nothing of it was saved\n"
                         : "kvadmin: stopped by SIGTERM; the work under way was rolled back, nothing of it was saved\n";
}

void onSignal(int sig, siginfo_t* info, void* context) {
    received = sig;
    const struct sigaction& old = previous[sig == SIGINT ? 1 : 0];
    // The previous handler is called in the form it was installed: three-argument, plain, or
    // neither. An ignored signal is only recorded.
    if (old.sa_flags & SA_SIGINFO) {
        if (old.sa_sigaction) old.sa_sigaction(sig, info, context);
    } else if (old.sa_handler != SIG_DFL && old.sa_handler != SIG_IGN) {
        old.sa_handler(sig);
    } else if (old.sa_handler == SIG_DFL) {
        // Nobody else ends the attachments: the process ends here, and the server rolls back.
        const char* line = lineFor(sig);
        // write(2) is used because it may be called inside a signal handler. The handler is then
        // reset to the default and the signal raised again, so the process ends with the signal's
        // usual status.
        [[maybe_unused]] const ssize_t n = ::write(STDERR_FILENO, line, std::strlen(line));
        ::signal(sig, SIG_DFL);
        ::raise(sig);
    }
}

} // namespace

void watchTermination() {
    static bool installed = false;
    // The static flag makes later calls return at once, so `previous` is never overwritten with
    // this file's own handler.
    if (installed) return;
    installed = true;
    const int watched[2] = {SIGTERM, SIGINT};
    for (int k = 0; k < 2; ++k) {
        struct sigaction now {};
        ::sigaction(watched[k], nullptr, &now);
        // A signal set to be ignored, as under nohup, stays ignored and gets no handler.
        if (!(now.sa_flags & SA_SIGINFO) && now.sa_handler == SIG_IGN) continue; // ignored (nohup): left so
        struct sigaction sa {};
        sa.sa_sigaction = onSignal;
        // SA_RESTART lets system calls interrupted by a chained signal resume instead of failing.
        sa.sa_flags = SA_SIGINFO | SA_RESTART;
        sigemptyset(&sa.sa_mask);
        ::sigaction(watched[k], &sa, &previous[k]);
    }
}

int terminationSignal() { return received; }

// The "kvadmin: " prefix and the newline are removed. SIGTERM gives "stopped by SIGTERM; the work
// under way was rolled back, nothing of it was saved".
QString terminationText(int signal) { return QString::fromLatin1(lineFor(signal)).trimmed().mid(QStringLiteral("kvadmin: ").size()); }

} // namespace kv::cli
