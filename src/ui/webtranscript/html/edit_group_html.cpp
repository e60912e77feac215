#include "ui/webtranscript/html/edit_group_html.h"

#include "model/run_timeline_records.h"
#include "ui/webtranscript/html/html_escaping.h"

#include <cstdio>

using namespace Qt::StringLiterals;
using HtmlEscaping::escapeHTML;

namespace EditGroupHtml {

namespace {

const QLatin1StringView unavailable{ "<div class=\"diff-empty\">Inline diff unavailable for this file.</div>" };

} // namespace

std::optional<AgentRunEditedFile> editedFileNamed(const QString &name, const AgentRunRecord &record)
{
    const QString lower = name.toLower();
    for (const AgentRunEditedFile &file : record.editedFiles) {
        if (RunTimeline::fileNameOrPath(file.path).toLower() == lower)
            return file;
    }
    return std::nullopt;
}

QList<GitDiffLine> persistedDiffLines(const QString &path, const AgentRunRecord &record)
{
    if (!record.persistedInlineDiffLinesByPath)
        return {};
    const QHash<QString, QList<GitDiffLine>> &stored = *record.persistedInlineDiffLinesByPath;
    if (const auto exact = stored.constFind(path); exact != stored.cend() && !exact->isEmpty())
        return *exact;
    const QString name = RunTimeline::fileNameOrPath(path).toLower();
    for (auto it = stored.cbegin(); it != stored.cend(); ++it) {
        if (!it->isEmpty() && RunTimeline::fileNameOrPath(it.key()).toLower() == name)
            return *it;
    }
    return {};
}

namespace {

// The escaped text appended without a temporary copy when there is nothing to escape; a diff body
// holds up to 170 lines of several texts each.
void appendEscaped(QString &out, QStringView text)
{
    if (std::any_of(text.begin(), text.end(),
            [](QChar c) { return c == u'&' || c == u'<' || c == u'>' || c == u'"' || c == u'\''; }))
        out += escapeHTML(text);
    else
        out += text;
}

void appendNumber(QString &out, const std::optional<qint64> &number)
{
    if (!number)
        return;
    char digits[24];
    const int length = std::snprintf(digits, sizeof digits, "%lld", static_cast<long long>(*number));
    out += QLatin1StringView(digits, length);
}

void appendDiffLineHTML(QString &out, const GitDiffLine &line)
{
    switch (line.kind.type()) {
    case GitDiffLine::KindType::OmittedContext:
        out += "<div class=\"diff-line meta\">"_L1
            + escapeHTML(QString(u"\u2026 "_s + QString::number(line.kind.count()) + " unchanged lines omitted"_L1))
            + "</div>"_L1;
        return;
    case GitDiffLine::KindType::Truncated:
        out += "<div class=\"diff-line meta\">"_L1
            + escapeHTML(QString("Diff truncated ("_L1 + QString::number(line.kind.remaining()) + " more lines)"_L1))
            + "</div>"_L1;
        return;
    case GitDiffLine::KindType::Context:
        out += "<div class=\"diff-line\">"_L1;
        break;
    case GitDiffLine::KindType::Addition:
        out += "<div class=\"diff-line add\">"_L1;
        break;
    case GitDiffLine::KindType::Deletion:
        out += "<div class=\"diff-line del\">"_L1;
        break;
    }
    // Line numbers are digits: nothing in them to escape.
    out += "\n  <span class=\"diff-accent\"></span>\n  <span class=\"diff-num old\">"_L1;
    appendNumber(out, line.oldLineNumber);
    out += "</span>\n  <span class=\"diff-num new\">"_L1;
    appendNumber(out, line.newLineNumber);
    out += "</span>\n  <span class=\"diff-code\">"_L1;
    appendEscaped(out, line.text);
    out += "</span>\n</div>"_L1;
}

} // namespace

QString editDiffBodyHTML(const QString &path, bool tooLargeToRenderInline, const AgentRunRecord &record)
{
    if (tooLargeToRenderInline)
        return u"<div class=\"diff-empty\">Too large to render inline</div>"_s;
    const QList<GitDiffLine> lines = persistedDiffLines(path, record);
    if (lines.isEmpty())
        return unavailable;
    QString body;
    const qsizetype shown = std::min(lines.size(), diffLineLimit);
    body.reserve(shown * 200);
    for (qsizetype i = 0; i < shown; ++i)
        appendDiffLineHTML(body, lines[i]);
    return body;
}

QString editGroupHTML(const QString &name, qint64 additions, qint64 deletions, const AgentRunRecord &record)
{
    const std::optional<AgentRunEditedFile> file = editedFileNamed(name, record);
    const QString body
        = file ? editDiffBodyHTML(file->path, file->tooLargeToRenderInline, record) : QString(unavailable);
    return "<li class=\"timeline-group timeline-edit-group\">\n"
           "  <details class=\"timeline-disclosure timeline-edit-disclosure\">\n"
           "    <summary class=\"timeline-disclosure-summary timeline-edit-summary\">\n"
           "      <span class=\"timeline-item edited-label\">Edited</span>\n"
           "      <span class=\"timeline-item edited-name\">"_L1
        + escapeHTML(name) + "</span>\n      <span class=\"run-file-plus\">+"_L1
        + QString::number(std::max<qint64>(0, additions)) + "</span>\n      <span class=\"run-file-minus\">-"_L1
        + QString::number(std::max<qint64>(0, deletions))
        + "</span>\n      <span class=\"timeline-chevron chevron-icon\" aria-hidden=\"true\"></span>\n"
          "    </summary>\n    <div class=\"timeline-edit-diff\">"_L1
        + body + "</div>\n  </details>\n</li>"_L1;
}

} // namespace EditGroupHtml
