#pragma once

#include <QHash>
#include <QString>
#include <QStringList>

// The application's stored page texts (resources) and their {{cv:name}} slots, which a document
// builder fills. Any thread.
namespace PageTemplate {

// A resource's text; a missing resource is a build fault and ends the process.
QString resourceText(const QString &path);

// A stored text cut at its {{cv:name}} slots: texts.size() == slots.size() + 1.
struct SlottedText {
    QStringList texts;
    QStringList slots;
};

SlottedText slotted(const QString &text);

// Appends a stored text with its slots filled from `values` (an unknown slot stays empty); a slot
// named in `places` records its place there instead.
void appendSlotted(QString &out, const SlottedText &text, const QHash<QString, QString> &values,
    const QHash<QString, qsizetype *> &places = {});

} // namespace PageTemplate
