#include "host/PasswordPrompt.h"

#include <cerrno>
#include <csignal>
#include <cstring>
#include <string>
#include <termios.h>
#include <unistd.h>

namespace host {

namespace {

// The terminal's settings while echo is off, for the signal handler to put back.
termios savedTerminal;
volatile sig_atomic_t echoIsOff = 0;

// Signals that end the process. A stop (SIGTSTP) is left to the shell, which keeps the terminal state
// of a stopped job and gives it back when the job continues.
constexpr int kRestoringSignals[] = {SIGINT, SIGTERM, SIGQUIT, SIGHUP};

void restoreTerminalAndResend(int signal)
{
    if (echoIsOff)
        tcsetattr(STDIN_FILENO, TCSANOW, &savedTerminal);
    echoIsOff = 0;
    ::signal(signal, SIG_DFL);
    raise(signal);
}

/// Echo off for its lifetime; the old settings and signal actions come back when it goes.
class EchoOff
{
public:
    EchoOff()
    {
        if (tcgetattr(STDIN_FILENO, &savedTerminal) != 0)
            return;
        struct sigaction action = {};
        action.sa_handler = restoreTerminalAndResend;
        sigemptyset(&action.sa_mask);
        for (std::size_t i = 0; i < std::size(kRestoringSignals); ++i)
            sigaction(kRestoringSignals[i], &action, &m_oldActions[i]);
        termios quiet = savedTerminal;
        quiet.c_lflag &= ~tcflag_t(ECHO | ECHOE | ECHOK);
        quiet.c_lflag |= ECHONL;
        // Flushing drops what was typed ahead, which the terminal has already shown.
        if (tcsetattr(STDIN_FILENO, TCSAFLUSH, &quiet) == 0)
            echoIsOff = 1;
    }
    ~EchoOff()
    {
        if (echoIsOff)
            tcsetattr(STDIN_FILENO, TCSANOW, &savedTerminal);
        echoIsOff = 0;
        for (std::size_t i = 0; i < std::size(kRestoringSignals); ++i)
            sigaction(kRestoringSignals[i], &m_oldActions[i], nullptr);
    }
    EchoOff(const EchoOff &) = delete;
    EchoOff &operator=(const EchoOff &) = delete;

private:
    struct sigaction m_oldActions[std::size(kRestoringSignals)] = {};
};

void writeAll(int fd, const QByteArray &bytes)
{
    const char *p = bytes.constData();
    qsizetype left = bytes.size();
    while (left > 0) {
        const ssize_t n = ::write(fd, p, size_t(left));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return;
        p += n;
        left -= n;
    }
}

} // namespace

std::optional<QString> readPasswordFromTerminal(const QString &prompt)
{
    if (!isatty(STDIN_FILENO))
        return std::nullopt;
    std::string line;
    line.reserve(256); // so that the text is not copied about as it grows
    bool complete = false;
    {
        EchoOff echoOff;
        writeAll(STDERR_FILENO, prompt.toLocal8Bit());
        char c = 0;
        for (;;) {
            const ssize_t n = ::read(STDIN_FILENO, &c, 1);
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0)
                break;
            if (c == '\n') {
                complete = true;
                break;
            }
            line.push_back(c);
        }
        c = 0;
    }
    if (!line.empty() && line.back() == '\r')
        line.pop_back();
    const std::optional<QString> password =
        complete || !line.empty()
            ? std::optional<QString>(QString::fromLocal8Bit(line.data(), qsizetype(line.size())))
            : std::nullopt;
    // The typed text does not stay behind in freed memory.
    explicit_bzero(line.data(), line.size());
    return password;
}

} // namespace host
