#pragma once

#include "model/logging_category.h"

#include <QObject>
#include <QPoint>
#include <QRgb>
#include <QString>
#include <QStringList>

#include <array>
#include <deque>
#include <optional>
#include <sys/types.h>
#include <vector>

// Terminal sessions' failures, under [TerminalSession].
CORVANE_DECLARE_LOGGING_CATEGORY(lcTerminalSession)

struct VTerm;
struct VTermScreen;
class QSocketNotifier;

// One shell on a pseudo-terminal with the screen state it draws (libvterm): the child runs in a
// session and process group of its own, its output is read on the GUI thread in short slices, and
// ending the session ends the whole group. GUI thread only.
class TerminalSession : public QObject
{
    Q_OBJECT
public:
    // One character cell, colours resolved.
    struct Cell {
        char32_t codepoints[3]{}; // a character and up to two combining marks; 0 ends them
        QRgb foreground = 0;
        QRgb background = 0;
        quint8 width = 1; // 2 for the first half of a wide character, 0 for its second half
        bool defaultBackground = true;
        bool bold = false;
        bool italic = false;
        bool underline = false;
        bool reverse = false;
        bool strike = false;

        QString text() const;
        bool operator==(const Cell &) const = default;
    };

    struct Launch {
        QString executable;
        QStringList arguments;
        QStringList environment; // NAME=value, the child's whole environment
        QString workingDirectory;
    };

    // The environment of a dock's shell, as a terminal emulator passes on the user's session: the
    // application's environment (the ssh agent, the session bus, the display, the runtime folder,
    // the user's locale, ...) without what describes another terminal or belongs to the
    // application itself; TERM=xterm-256color and COLORTERM=truecolor; LANG=C.UTF-8 only when no
    // locale is set; the marker INSIDE_CORVANE_TERMINAL=1.
    static QStringList dockEnvironment();

    // The colours of cells that use the defaults, and the 16 ANSI colours (black, red, green,
    // yellow, blue, magenta, cyan, white, then their bright forms).
    struct Colours {
        QRgb foreground = 0;
        QRgb background = 0;
        std::array<QRgb, 16> ansi{};
        bool operator==(const Colours &) const = default;
    };

    static constexpr int scrollbackLimit = 10000;

    TerminalSession(int columns, int rows, const Colours &colours, QObject *parent = nullptr);
    // Ends the shell's process group.
    ~TerminalSession() override;

    // Starts the child; false when no pseudo-terminal or process could be made (finished() then
    // follows on the next turn of the event loop, as for a shell that ended at once).
    bool start(const Launch &launch);
    // Hangs the shell up and ends its process group; harmless when none runs. No finished() after.
    void terminate();
    // The shell's process id, which is also its process group's; 0 when none was started.
    pid_t processId() const { return m_pid; }
    bool isRunning() const { return m_pid > 0 && !m_reaped; }

    int columns() const { return m_columns; }
    int rows() const { return m_rows; }
    void resize(int columns, int rows);

    // Lines scrolled off the top, oldest first; the screen's lines follow them. A line index runs
    // from -scrollbackCount() (the oldest) to rows() - 1.
    int scrollbackCount() const { return int(m_scrollback.size()); }
    Cell cell(int line, int column) const;
    QString lineText(int line) const; // trailing blanks dropped
    QString screenText() const; // the screen's lines, joined by newlines
    // The text between two cells (inclusive, in reading order), lines joined by newlines.
    QString text(QPoint from, QPoint to) const;
    QPoint cursorPosition() const { return m_cursor; }
    bool isCursorVisible() const { return m_cursorVisible; }

    // A key press; false when the key means nothing to a terminal.
    bool sendKey(int key, Qt::KeyboardModifiers modifiers, const QString &text);
    // Text pasted in one piece (bracketed when the program asked for that).
    void paste(const QString &text);

    // Colours of cells that use the defaults.
    QRgb defaultForeground() const;
    QRgb defaultBackgroundColor() const;

Q_SIGNALS:
    // The screen or the scrollback changed; a view redraws at its next frame.
    void screenChanged();
    // The shell announced its current directory (OSC 7: a file URL or a path).
    void directoryReported(const QString &reported);
    // The shell ended; the exit status when it is known (128 + the signal for a killed shell).
    void finished(std::optional<int> exitCode);

private:
    friend struct TerminalSessionCallbacks;

    void readOutput();
    void flushInput();
    void queueInput(const char *bytes, size_t length);
    void onChildExited();
    void closeMaster();

    Colours m_colours;
    int m_columns;
    int m_rows;
    VTerm *m_vterm = nullptr;
    VTermScreen *m_screen = nullptr;
    std::deque<std::vector<Cell>> m_scrollback;
    QPoint m_cursor;
    bool m_cursorVisible = true;
    bool m_changed = false;

    int m_master = -1;
    pid_t m_pid = 0;
    bool m_reaped = false;
    int m_pidFd = -1;
    QSocketNotifier *m_readNotifier = nullptr;
    QSocketNotifier *m_writeNotifier = nullptr;
    QSocketNotifier *m_exitNotifier = nullptr;
    QByteArray m_pendingInput;
};
