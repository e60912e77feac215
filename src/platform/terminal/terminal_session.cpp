#include "platform/terminal/terminal_session.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcessEnvironment>
#include <QSet>
#include <QSocketNotifier>
#include <QTimer>

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <pty.h>
#include <sys/ioctl.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <termios.h>
#include <thread>
#include <unistd.h>
#include <vterm.h>

CORVANE_LOGGING_CATEGORY(lcTerminalSession, "TerminalSession", "CORVANE_TERMINAL_DEBUG")

using namespace Qt::StringLiterals;

namespace {

// The GUI thread reads the shell's output in slices of at most this much time, so a flood of
// output (`seq 1 1000000`) never holds up a frame.
constexpr qint64 readSliceNanoseconds = 4'000'000;

VTermColor vtermColor(QRgb rgb)
{
    VTermColor color;
    vterm_color_rgb(&color, quint8(qRed(rgb)), quint8(qGreen(rgb)), quint8(qBlue(rgb)));
    return color;
}

// Ends a hung-up shell's process group and reaps the shell, off the GUI thread: the shell gets a
// moment to end its jobs on the hang-up, then whatever is left of the group is killed.
void endProcessGroup(pid_t pid)
{
    std::thread([pid] {
        int status = 0;
        bool reaped = false;
        for (int attempt = 0; attempt < 100 && !reaped; ++attempt) {
            const pid_t result = ::waitpid(pid, &status, WNOHANG);
            reaped = result == pid || (result < 0 && errno == ECHILD);
            if (!reaped)
                std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        if (!reaped) {
            ::kill(-pid, SIGKILL);
            while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) { }
        }
        // A job of the shell's group that ignored the hang-up.
        ::kill(-pid, SIGKILL);
    }).detach();
}

} // namespace

// libvterm's callbacks, forwarded to the session.
struct TerminalSessionCallbacks {
    static TerminalSession &session(void *user) { return *static_cast<TerminalSession *>(user); }

    static int damage(VTermRect, void *user)
    {
        session(user).m_changed = true;
        return 1;
    }
    static int moveRect(VTermRect, VTermRect, void *user)
    {
        session(user).m_changed = true;
        return 1;
    }
    static int moveCursor(VTermPos position, VTermPos, int visible, void *user)
    {
        TerminalSession &s = session(user);
        s.m_cursor = QPoint(position.col, position.row);
        s.m_cursorVisible = visible != 0;
        s.m_changed = true;
        return 1;
    }
    static int setTermProp(VTermProp property, VTermValue *value, void *user)
    {
        if (property == VTERM_PROP_CURSORVISIBLE) {
            session(user).m_cursorVisible = value->boolean != 0;
            session(user).m_changed = true;
        }
        return 1;
    }
    static int pushLine(int columns, const VTermScreenCell *cells, void *user)
    {
        TerminalSession &s = session(user);
        std::vector<TerminalSession::Cell> line;
        // Blank cells at the end of a line take no room in the scrollback.
        int used = columns;
        while (used > 0 && cells[used - 1].chars[0] == 0 && VTERM_COLOR_IS_DEFAULT_BG(&cells[used - 1].bg))
            --used;
        line.reserve(size_t(used));
        for (int i = 0; i < used; ++i)
            line.push_back(convert(s, cells[i]));
        s.m_scrollback.push_back(std::move(line));
        if (s.m_scrollback.size() > size_t(TerminalSession::scrollbackLimit))
            s.m_scrollback.pop_front();
        s.m_changed = true;
        return 1;
    }
    static int popLine(int columns, VTermScreenCell *cells, void *user)
    {
        TerminalSession &s = session(user);
        if (s.m_scrollback.empty())
            return 0;
        const std::vector<TerminalSession::Cell> line = std::move(s.m_scrollback.back());
        s.m_scrollback.pop_back();
        VTermColor foreground;
        VTermColor background;
        vterm_state_get_default_colors(vterm_obtain_state(s.m_vterm), &foreground, &background);
        for (int i = 0; i < columns; ++i) {
            VTermScreenCell &cell = cells[i];
            cell = {};
            cell.width = 1;
            cell.fg = foreground;
            cell.bg = background;
            if (size_t(i) >= line.size())
                continue;
            const TerminalSession::Cell &stored = line[size_t(i)];
            for (int c = 0; c < 3 && stored.codepoints[c]; ++c)
                cell.chars[c] = stored.codepoints[c];
            cell.width = char(stored.width);
            cell.fg = vtermColor(stored.foreground);
            if (!stored.defaultBackground)
                cell.bg = vtermColor(stored.background);
            cell.attrs.bold = stored.bold;
            cell.attrs.italic = stored.italic;
            cell.attrs.underline = stored.underline ? 1 : 0;
            cell.attrs.reverse = stored.reverse;
            cell.attrs.strike = stored.strike;
        }
        s.m_changed = true;
        return 1;
    }
    static int osc(const char *command, size_t length, void *user)
    {
        // "7;file://host/path": the shell's current directory.
        const QByteArrayView text(command, qsizetype(length));
        if (!text.startsWith("7;"))
            return 0;
        Q_EMIT session(user).directoryReported(QString::fromUtf8(text.sliced(2)));
        return 1;
    }
    static void output(const char *bytes, size_t length, void *user) { session(user).queueInput(bytes, length); }

    static TerminalSession::Cell convert(const TerminalSession &s, const VTermScreenCell &cell)
    {
        TerminalSession::Cell result;
        for (int c = 0; c < 3 && c < VTERM_MAX_CHARS_PER_CELL && cell.chars[c]; ++c)
            result.codepoints[c] = cell.chars[c];
        result.width = quint8(std::max(0, int(cell.width)));
        VTermScreen *screen = s.m_screen;
        if (VTERM_COLOR_IS_DEFAULT_FG(&cell.fg)) {
            result.foreground = s.defaultForeground();
        } else {
            VTermColor color = cell.fg;
            vterm_screen_convert_color_to_rgb(screen, &color);
            result.foreground = qRgb(color.rgb.red, color.rgb.green, color.rgb.blue);
        }
        result.defaultBackground = VTERM_COLOR_IS_DEFAULT_BG(&cell.bg);
        if (result.defaultBackground) {
            result.background = s.defaultBackgroundColor();
        } else {
            VTermColor color = cell.bg;
            vterm_screen_convert_color_to_rgb(screen, &color);
            result.background = qRgb(color.rgb.red, color.rgb.green, color.rgb.blue);
        }
        result.bold = cell.attrs.bold;
        result.italic = cell.attrs.italic;
        result.underline = cell.attrs.underline != VTERM_UNDERLINE_OFF;
        result.reverse = cell.attrs.reverse;
        result.strike = cell.attrs.strike;
        return result;
    }
};

namespace {

const VTermScreenCallbacks screenCallbacks = {
    .damage = &TerminalSessionCallbacks::damage,
    .moverect = &TerminalSessionCallbacks::moveRect,
    .movecursor = &TerminalSessionCallbacks::moveCursor,
    .settermprop = &TerminalSessionCallbacks::setTermProp,
    .bell = nullptr,
    .resize = nullptr,
    .sb_pushline = &TerminalSessionCallbacks::pushLine,
    .sb_popline = &TerminalSessionCallbacks::popLine,
};

const VTermParserCallbacks fallbackCallbacks = {
    .text = nullptr,
    .control = nullptr,
    .escape = nullptr,
    .csi = nullptr,
    .osc = &TerminalSessionCallbacks::osc,
    .dcs = nullptr,
    .resize = nullptr,
};

} // namespace

QString TerminalSession::Cell::text() const
{
    QString result;
    for (const char32_t codepoint : codepoints) {
        if (!codepoint)
            break;
        result.append(QChar::fromUcs4(codepoint));
    }
    return result;
}

QRgb TerminalSession::defaultForeground() const
{
    return m_colours.foreground;
}

QRgb TerminalSession::defaultBackgroundColor() const
{
    return m_colours.background;
}

QStringList TerminalSession::dockEnvironment()
{
    // What a terminal sets itself, what describes the terminal the application was started from,
    // what only the application's start-up consumes and what the application sets for its own
    // engine: none of it belongs to the shell.
    static const QSet<QString> notPassedOn{ u"TERM"_s, u"COLORTERM"_s, u"COLUMNS"_s, u"LINES"_s, u"TERMCAP"_s,
        u"TERM_PROGRAM"_s, u"TERM_PROGRAM_VERSION"_s, u"VTE_VERSION"_s, u"INSIDE_CORVANE_TERMINAL"_s, u"PWD"_s,
        u"OLDPWD"_s, u"SHLVL"_s, u"_"_s, u"DESKTOP_STARTUP_ID"_s, u"XDG_ACTIVATION_TOKEN"_s,
        u"QTWEBENGINE_CHROMIUM_FLAGS"_s, u"QTWEBENGINE_ENABLE_LINUX_ACCESSIBILITY"_s };
    const QProcessEnvironment session = QProcessEnvironment::systemEnvironment();
    QStringList environment{ u"TERM=xterm-256color"_s, u"COLORTERM=truecolor"_s };
    // The user's locale as it is; a UTF-8 one that every system has when none is set.
    if (!session.contains(u"LANG"_s) && !session.contains(u"LC_ALL"_s) && !session.contains(u"LC_CTYPE"_s))
        environment.append(u"LANG=C.UTF-8"_s);
    QStringList names = session.keys();
    names.sort();
    for (const QString &name : std::as_const(names)) {
        if (!notPassedOn.contains(name))
            environment.append(name + u'=' + session.value(name));
    }
    environment.append(u"INSIDE_CORVANE_TERMINAL=1"_s);
    return environment;
}

TerminalSession::TerminalSession(int columns, int rows, const Colours &colours, QObject *parent)
    : QObject(parent)
    , m_colours(colours)
    , m_columns(std::max(columns, 2))
    , m_rows(std::max(rows, 1))
{
    m_vterm = vterm_new(m_rows, m_columns);
    vterm_set_utf8(m_vterm, 1);
    vterm_output_set_callback(m_vterm, &TerminalSessionCallbacks::output, this);
    VTermState *state = vterm_obtain_state(m_vterm);
    const VTermColor foreground = vtermColor(defaultForeground());
    const VTermColor background = vtermColor(defaultBackgroundColor());
    vterm_state_set_default_colors(state, &foreground, &background);
    const auto &palette = m_colours.ansi;
    for (int i = 0; i < int(palette.size()); ++i) {
        const VTermColor color = vtermColor(palette[size_t(i)]);
        vterm_state_set_palette_color(state, i, &color);
    }
    m_screen = vterm_obtain_screen(m_vterm);
    vterm_screen_set_callbacks(m_screen, &screenCallbacks, this);
    vterm_screen_set_unrecognised_fallbacks(m_screen, &fallbackCallbacks, this);
    vterm_screen_set_damage_merge(m_screen, VTERM_DAMAGE_SCROLL);
    vterm_screen_enable_altscreen(m_screen, 1);
    vterm_screen_reset(m_screen, 1);
}

TerminalSession::~TerminalSession()
{
    terminate();
    vterm_free(m_vterm);
}

bool TerminalSession::start(const Launch &launch)
{
    if (m_pid > 0)
        return false;
    // Everything the child needs is made before the fork: after it, the child may only call what
    // is safe in a forked copy of a threaded process.
    const QByteArray executable = QFile::encodeName(launch.executable);
    QList<QByteArray> argumentBytes{ executable };
    for (const QString &argument : launch.arguments)
        argumentBytes.append(argument.toLocal8Bit());
    QList<QByteArray> environmentBytes;
    for (const QString &entry : launch.environment)
        environmentBytes.append(entry.toLocal8Bit());
    std::vector<char *> argv;
    for (QByteArray &argument : argumentBytes)
        argv.push_back(argument.data());
    argv.push_back(nullptr);
    std::vector<char *> envp;
    for (QByteArray &entry : environmentBytes)
        envp.push_back(entry.data());
    envp.push_back(nullptr);
    const QByteArray folder = QFile::encodeName(launch.workingDirectory);
    const QByteArray folderMissing = "The folder " + folder + " is not there any more.\r\n";
    const long descriptorLimit = ::sysconf(_SC_OPEN_MAX);

    winsize size{};
    size.ws_row = ushort(m_rows);
    size.ws_col = ushort(m_columns);
    int master = -1;
    const pid_t pid = ::forkpty(&master, nullptr, nullptr, &size);
    if (pid < 0) {
        qCWarning(lcTerminalSession) << "cannot start a shell:" << ::strerror(errno);
        QTimer::singleShot(0, this, [this] { Q_EMIT finished(std::nullopt); });
        return false;
    }
    if (pid == 0) {
        // The child: a new session on the pseudo-terminal (forkpty made it), default signals.
        sigset_t all;
        sigfillset(&all);
        sigprocmask(SIG_UNBLOCK, &all, nullptr);
        for (int signal = 1; signal < NSIG; ++signal)
            ::signal(signal, SIG_DFL);
        // The shell inherits the terminal and nothing else of ours: every descriptor above the
        // three standard ones is closed (the application's sockets, pipes and shared memory).
        if (::close_range(3, ~0U, 0) != 0) {
            for (long descriptor = 3; descriptor < (descriptorLimit > 0 ? descriptorLimit : 65536); ++descriptor)
                ::close(int(descriptor));
        }
        // The dock names the folder it starts in: a folder removed since then ends the shell at
        // once rather than leaving it in the application's own working folder.
        if (!folder.isEmpty() && ::chdir(folder.constData()) != 0) {
            (void)!::write(STDERR_FILENO, folderMissing.constData(), size_t(folderMissing.size()));
            ::_exit(126);
        }
        ::execve(argv[0], argv.data(), envp.data());
        ::_exit(127);
    }

    m_pid = pid;
    m_master = master;
    ::fcntl(m_master, F_SETFD, FD_CLOEXEC);
    ::fcntl(m_master, F_SETFL, ::fcntl(m_master, F_GETFL) | O_NONBLOCK);
    if (termios modes{}; ::tcgetattr(m_master, &modes) == 0) {
        modes.c_iflag |= IUTF8;
        ::tcsetattr(m_master, TCSANOW, &modes);
    }
    m_readNotifier = new QSocketNotifier(m_master, QSocketNotifier::Read, this);
    connect(m_readNotifier, &QSocketNotifier::activated, this, &TerminalSession::readOutput);
    m_writeNotifier = new QSocketNotifier(m_master, QSocketNotifier::Write, this);
    m_writeNotifier->setEnabled(false);
    connect(m_writeNotifier, &QSocketNotifier::activated, this, &TerminalSession::flushInput);

    m_pidFd = int(::syscall(SYS_pidfd_open, pid, 0));
    if (m_pidFd >= 0) {
        m_exitNotifier = new QSocketNotifier(m_pidFd, QSocketNotifier::Read, this);
        connect(m_exitNotifier, &QSocketNotifier::activated, this, &TerminalSession::onChildExited);
    } else {
        // Kernels before 5.3: look for the exit whenever the terminal hangs up, and now and then.
        auto *poll = new QTimer(this);
        connect(poll, &QTimer::timeout, this, &TerminalSession::onChildExited);
        poll->start(250);
    }
    return true;
}

void TerminalSession::readOutput()
{
    if (m_master < 0)
        return;
    QElapsedTimer slice;
    slice.start();
    // Small reads keep one slice of work short however much is waiting.
    char buffer[4096];
    while (true) {
        const ssize_t count = ::read(m_master, buffer, sizeof buffer);
        if (count > 0) {
            vterm_input_write(m_vterm, buffer, size_t(count));
            if (slice.nsecsElapsed() < readSliceNanoseconds)
                continue;
            break; // the notifier fires again for what is left
        }
        if (count < 0 && errno == EINTR)
            continue;
        if (count < 0 && (errno == EAGAIN || errno == EWOULDBLOCK))
            break;
        // End of output: every process on the terminal has closed it.
        m_readNotifier->setEnabled(false);
        onChildExited();
        break;
    }
    vterm_screen_flush_damage(m_screen);
    if (m_changed) {
        m_changed = false;
        Q_EMIT screenChanged();
    }
}

void TerminalSession::queueInput(const char *bytes, size_t length)
{
    m_pendingInput.append(bytes, qsizetype(length));
    flushInput();
}

void TerminalSession::flushInput()
{
    while (m_master >= 0 && !m_pendingInput.isEmpty()) {
        const ssize_t written = ::write(m_master, m_pendingInput.constData(), size_t(m_pendingInput.size()));
        if (written > 0) {
            m_pendingInput.remove(0, qsizetype(written));
            continue;
        }
        if (written < 0 && errno == EINTR)
            continue;
        if (written < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            m_writeNotifier->setEnabled(true);
            return;
        }
        m_pendingInput.clear(); // the terminal is gone
    }
    if (m_writeNotifier)
        m_writeNotifier->setEnabled(false);
}

void TerminalSession::onChildExited()
{
    if (m_pid <= 0 || m_reaped)
        return;
    int status = 0;
    const pid_t result = ::waitpid(m_pid, &status, WNOHANG);
    if (result == 0 || (result < 0 && errno == EINTR))
        return;
    m_reaped = true;
    if (m_exitNotifier)
        m_exitNotifier->setEnabled(false);
    std::optional<int> code;
    if (result == m_pid && WIFEXITED(status))
        code = WEXITSTATUS(status);
    else if (result == m_pid && WIFSIGNALED(status))
        code = 128 + WTERMSIG(status);
    // What the shell wrote last is still in the terminal.
    if (m_readNotifier && m_readNotifier->isEnabled())
        readOutput();
    Q_EMIT finished(code);
}

void TerminalSession::closeMaster()
{
    delete m_readNotifier;
    m_readNotifier = nullptr;
    delete m_writeNotifier;
    m_writeNotifier = nullptr;
    delete m_exitNotifier;
    m_exitNotifier = nullptr;
    if (m_pidFd >= 0)
        ::close(m_pidFd);
    m_pidFd = -1;
    if (m_master >= 0)
        ::close(m_master);
    m_master = -1;
}

void TerminalSession::terminate()
{
    const bool running = isRunning();
    if (running) {
        // The shell leads its own session and group: hang them up as a closing terminal would.
        ::kill(-m_pid, SIGHUP);
        ::kill(-m_pid, SIGCONT);
    }
    closeMaster();
    if (running) {
        m_reaped = true;
        endProcessGroup(m_pid);
    }
}

void TerminalSession::resize(int columns, int rows)
{
    columns = std::max(columns, 2);
    rows = std::max(rows, 1);
    if (columns == m_columns && rows == m_rows)
        return;
    m_columns = columns;
    m_rows = rows;
    vterm_set_size(m_vterm, rows, columns);
    vterm_screen_flush_damage(m_screen);
    if (m_master >= 0) {
        winsize size{};
        size.ws_row = ushort(rows);
        size.ws_col = ushort(columns);
        ::ioctl(m_master, TIOCSWINSZ, &size);
    }
    m_changed = false;
    Q_EMIT screenChanged();
}

TerminalSession::Cell TerminalSession::cell(int line, int column) const
{
    if (column < 0)
        return {};
    if (line < 0) {
        const int index = scrollbackCount() + line;
        if (index < 0)
            return {};
        const std::vector<Cell> &stored = m_scrollback[size_t(index)];
        if (size_t(column) >= stored.size()) {
            Cell blank;
            blank.foreground = defaultForeground();
            blank.background = defaultBackgroundColor();
            return blank;
        }
        return stored[size_t(column)];
    }
    if (line >= m_rows || column >= m_columns)
        return {};
    VTermScreenCell cell;
    vterm_screen_get_cell(m_screen, VTermPos{ line, column }, &cell);
    return TerminalSessionCallbacks::convert(*this, cell);
}

QString TerminalSession::lineText(int line) const
{
    if (line < -scrollbackCount() || line >= m_rows)
        return {};
    const int width = line < 0 ? int(m_scrollback[size_t(scrollbackCount() + line)].size()) : m_columns;
    QString text;
    for (int column = 0; column < width; ++column) {
        const Cell c = cell(line, column);
        if (c.width == 0)
            continue;
        text += c.codepoints[0] ? c.text() : u" "_s;
    }
    while (text.endsWith(u' '))
        text.chop(1);
    return text;
}

QString TerminalSession::screenText() const
{
    QStringList lines;
    for (int line = 0; line < m_rows; ++line)
        lines.append(lineText(line));
    return lines.join(u'\n');
}

QString TerminalSession::text(QPoint from, QPoint to) const
{
    if (to.y() < from.y() || (to.y() == from.y() && to.x() < from.x()))
        std::swap(from, to);
    QStringList lines;
    for (int line = from.y(); line <= to.y(); ++line) {
        QString text = lineText(line);
        const int first = line == from.y() ? from.x() : 0;
        const int last = line == to.y() ? to.x() : int(text.size()) - 1;
        lines.append(text.mid(first, std::max(0, last - first + 1)));
    }
    return lines.join(u'\n');
}
