#pragma once

#include <QHash>
#include <QJsonObject>
#include <QList>
#include <QRectF>
#include <QString>
#include <QStringList>

#include <expected>
#include <optional>
#include <vector>

// The pure rules of the computer-use helper (tests/computeruse): its option grammar, its one-line
// JSON, the texts it matches and numbers it reads, the accessibility tree text, the action and key
// names, the window score and the desktop entries that launch-app starts. Nothing here talks to the
// accessibility bus or the X server.
namespace ComputerUseHelper {

// An expected failure of a command; `message` is printed unchanged as the answer's "error".
struct HelperError {
    QString message;
    bool operator==(const HelperError &) const = default;
};
template <typename T> using Result = std::expected<T, HelperError>;
inline std::unexpected<HelperError> fail(const QString &message)
{
    return std::unexpected(HelperError{ message });
}

// Option keys without their dashes. A flag without a value is "1".
using Options = QHash<QString, QString>;

// The arguments after the command: "--key value", "--key" alone (value "1") and "--key=value",
// whose value is taken as it stands even when it begins with "--". Other tokens are skipped; the
// last value of a repeated key wins.
Options parseOptions(const QStringList &tokens);

// Trimmed of white space and line breaks, lower-cased.
QString normalize(const QString &text);

// An argument list as exec() takes it: each argument in the local encoding, then a null pointer.
class ExecArgv
{
public:
    explicit ExecArgv(const QStringList &arguments);
    ExecArgv(const ExecArgv &) = delete;
    ExecArgv &operator=(const ExecArgv &) = delete;
    char *const *data() { return m_pointers.data(); }

private:
    QList<QByteArray> m_encoded;
    std::vector<char *> m_pointers;
};

// The object as one compact JSON line with the keys of every object in ascending order, with its
// line feed.
QByteArray jsonLine(const QJsonObject &object);
QByteArray errorLine(const QString &message);

// A decimal number with an optional sign and digits only, no blanks, that fits the type.
std::optional<qint32> parseInt32(const QString &text);
std::optional<qint64> parseInt64(const QString &text);
// A floating-point number in the C locale, the whole text; nothing for blanks, commas and non-finite values.
std::optional<double> parseCoordinate(const QString &text);

// One element of an accessibility snapshot as the tree text shows it.
struct TreeNode {
    int index = 0;
    int depth = 0;
    QString roleDescription;
    // The label is the first of these that is present; a snapshot reads no further.
    std::optional<QString> title;
    std::optional<QString> value;
    std::optional<QString> details;
    QStringList actions; // AX-style names ("AXPress"), in the element's order
    QStringList settableAttributes;
    QStringList parameterizedAttributes;
};

// Limits of one snapshot walk.
inline constexpr int maxCollectedNodes = 900;
inline constexpr int maxCollectedDepth = 16;
inline constexpr int maxDetailedNodes = 240;
inline constexpr int maxDetailedDepth = 6;
inline constexpr double collectionTimeBudgetSeconds = 8.0;

struct TreeHeader {
    QString appId; // first line: "App=<id> (pid <pid>)"
    qint64 pid = 0;
    QString windowTitle;
    QString appLabel;
};

// A text from another application on one line: a line feed, carriage return or tab becomes \n,
// \r or \t, and any other control character or line or paragraph separator \u and its four hex
// digits. Everything else, a backslash too, stays as it is.
QString oneLine(const QString &text);

// The tree text the agent reads: the app line, the window line, one line per node indented by
// tabs, then the closing lines for a full list and a walk stopped by its time budget. Every text
// read from the application goes through `oneLine`, so nothing it shows can begin a line of its own.
QString treeText(const TreeHeader &header, const QList<TreeNode> &nodes, bool timedOut);

// "AXFocusedAttribute" -> "Focused"; "AXValue" -> "Value".
QString prettyAXName(const QString &name);

// The AX-style name of an AT-SPI action: click/press -> AXPress, activate -> AXConfirm,
// showmenu/popup -> AXShowMenu, open -> AXOpen, toggle -> AXToggle, any other -> "AX" + the name
// in upper camel case ("set focus" and "SetFocus" -> AXSetFocus).
QString axStyleActionName(const QString &atspiName);

// The listed action that a requested name means: the exact name, the name with or without its
// "AX" prefix in any letter case, or nothing.
std::optional<QString> axActionName(const QString &requested, const QStringList &available);

// The X keysym of a key name of post-key (normalised): return/enter, tab, space, escape/esc and the
// four arrows; nothing for any other name.
std::optional<unsigned long> keySymbol(const QString &normalizedKey);

// An element's frame as a toolkit reports it (screen coordinates), or nothing when it names no place
// on a screen: a negative size, or an origin outside the X server's coordinates (-32768 to 32767),
// such as the lowest integer GTK gives an element that is not shown.
std::optional<QRectF> screenFrame(qint64 x, qint64 y, qint64 width, qint64 height);

// A capture candidate's score: its area, plus a bonus for the wanted title (normalised; empty
// means none): 10,000,000 for an equal title, 5,000,000 for one containing the other, 100,000 for
// a window without a title.
double windowCaptureScore(double width, double height, const QString &title, const QString &wantedNormalized);

// An installed application as its desktop entry describes it.
struct DesktopEntry {
    QString id; // the file's path below an applications folder, '/' as '-', without ".desktop"
    QString name;
    QStringList arguments; // the parsed Exec line, field codes dropped
    QString file;
    bool terminal = false; // Terminal=true: a program for a terminal, which launch-app does not start
    bool operator==(const DesktopEntry &) const = default;
};

// The Exec value of a desktop entry as an argument list: double quotes group (a backslash escapes
// a quote, backquote, dollar or backslash inside them), %f %F %u %U %i %c %k are dropped, %% is a percent sign; an
// unterminated quote or an unknown field code is malformed.
Result<QStringList> execArguments(const QString &exec);

// The "applications" folders to search, most important first: $XDG_DATA_HOME (or
// ~/.local/share) then each of $XDG_DATA_DIRS (or /usr/local/share:/usr/share).
QStringList applicationFolders();

// The launchable entry (Type=Application, not Hidden, with an Exec line) whose id, with or without
// ".desktop", or whose Name equals the query after `normalize`. A query with a '/' is refused, so
// a path never starts; the first folder that holds an id wins. An entry that runs in a terminal
// (Terminal=true) is refused too: started on its own it would run with nothing to show it.
Result<DesktopEntry> findDesktopEntry(const QString &query, const QStringList &folders);

} // namespace ComputerUseHelper
