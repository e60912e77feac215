#include "ui/webtranscript/html/edit_group_html.h"

#include "runs/run_timeline_records.h"
#include "ui/webtranscript/html/html_escaping.h"

using namespace Qt::StringLiterals;
using HtmlEscaping::escapeHTML;

namespace EditGroupHtml {

namespace {

const QLatin1StringView unavailable{ "<div class=\"diff-empty\">Inline diff unavailable for this file.</div>" };

QString lineNumber(const std::optional<qint64> &number)
{
    return number ? QString::number(*number) : QString();
}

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

QString diffLineHTML(const GitDiffLine &line)
{
    switch (line.kind.type()) {
    case GitDiffLine::KindType::OmittedContext:
        return "<div class=\"diff-line meta\">"_L1
            + escapeHTML(u"\u2026 "_s + QString::number(line.kind.count()) + " unchanged lines omitted"_L1)
            + "</div>"_L1;
    case GitDiffLine::KindType::Truncated:
        return "<div class=\"diff-line meta\">"_L1
            + escapeHTML("Diff truncated ("_L1 + QString::number(line.kind.remaining()) + " more lines)"_L1)
            + "</div>"_L1;
    case GitDiffLine::KindType::Context:
    case GitDiffLine::KindType::Addition:
    case GitDiffLine::KindType::Deletion:
        break;
    }
    const QLatin1StringView cls = line.kind.type() == GitDiffLine::KindType::Addition ? "diff-line add"_L1
        : line.kind.type() == GitDiffLine::KindType::Deletion                         ? "diff-line del"_L1
                                                                                      : "diff-line"_L1;
    return "<div class=\""_L1 + cls + "\">\n  <span class=\"diff-accent\"></span>\n  <span class=\"diff-num old\">"_L1
        + escapeHTML(lineNumber(line.oldLineNumber)) + "</span>\n  <span class=\"diff-num new\">"_L1
        + escapeHTML(lineNumber(line.newLineNumber)) + "</span>\n  <span class=\"diff-code\">"_L1
        + escapeHTML(line.text) + "</span>\n</div>"_L1;
}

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
        body += diffLineHTML(lines[i]);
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
