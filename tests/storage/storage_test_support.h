#pragma once

#include "json_literal.h"
#include "model/claude_thread_summary.h"
#include "qt_test_printers.h"

#include <QByteArray>
#include <QDateTime>
#include <QJsonDocument>
#include <QJsonObject>
#include <QString>
#include <QStringList>

#include <ostream>

inline void PrintTo(const ClaudeThreadSummary &s, std::ostream *out)
{
    const auto optional = [](const std::optional<QString> &text) { return text ? text->toStdString() : "(none)"; };
    *out << "{id " << s.id.toStdString() << ", session " << s.sessionID.toStdString() << ", path "
         << s.transcriptPath.toStdString() << ", project " << s.projectPath.toStdString() << ", title "
         << s.title.toStdString() << ", preview " << s.preview.utf8().toStdString() << ", user "
         << s.latestUserPreview.utf8().toStdString() << ", assistant " << s.latestAssistantPreview.utf8().toStdString()
         << ", modified " << s.modifiedAt.toString(Qt::ISODateWithMs).toStdString() << ", last user "
         << s.lastUserMessageAt.toString(Qt::ISODateWithMs).toStdString() << ", last "
         << s.lastMessageAt.toString(Qt::ISODateWithMs).toStdString() << ", count " << s.messageCount << ", kind "
         << int(s.kind) << ", parent " << optional(s.parentSessionID) << ", agent " << optional(s.agentID)
         << ", provider " << int(s.provider) << '}';
}

// A UTC date from an ISO 8601 text, with or without milliseconds.
inline QDateTime at(const char *iso)
{
    return QDateTime::fromString(QString::fromLatin1(iso), Qt::ISODateWithMs);
}
