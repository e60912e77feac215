#pragma once

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

// Which answer a key gives to the permission prompt. Keys count only while the keyboard's focus is
// inside the prompt, which it never is unless the user put it there (a click on the prompt, or Tab
// from the composer): Return and Enter press the button that holds the focus, Escape denies, both
// without modifiers; no other key answers. Text typed meanwhile is the composer's.
class PromptKeyGate : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

public:
    // The answers, as the view model numbers them.
    enum Choice { None = -1, AllowOnce = 0, AllowForSession = 1, Deny = 2 };
    Q_ENUM(Choice)

    using QObject::QObject;

    // The answer of a key press (Qt key and modifiers) inside the prompt, given the answer of the
    // button that holds the focus (None when the prompt itself holds it); None when it gives none.
    Q_INVOKABLE static int choiceForKey(int key, int modifiers, int focusedChoice);
    // Whether a key press that gave no answer typed text of its own (printable, without Control,
    // Alt or Meta): the text the composer takes instead.
    Q_INVOKABLE static bool isTypedText(const QString &text, int modifiers);
};
