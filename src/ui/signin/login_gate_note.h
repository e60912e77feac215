#pragma once

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

// The note under the sign-in gate's button: the view model's sign-in note when there is one (what
// the login in the terminal is doing, or why it could not open), else the gate's detail (the
// sign-in check's message). Empty means no note. The window's content gate makes it and feeds it
// while the gate shows.
class LoginGateNote : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString authStatusNote MEMBER m_authStatusNote NOTIFY changed)
    Q_PROPERTY(QString detail MEMBER m_detail NOTIFY changed)
    Q_PROPERTY(QString text READ text NOTIFY changed)

public:
    using QObject::QObject;
    static QString noteText(const QString &authStatusNote, const QString &detail);
    // Both inputs at once; tells only when either changed.
    void setInputs(const QString &authStatusNote, const QString &detail);
    QString text() const { return noteText(m_authStatusNote, m_detail); }

Q_SIGNALS:
    void changed();

private:
    QString m_authStatusNote;
    QString m_detail;
};
