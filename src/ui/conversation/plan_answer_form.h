#pragma once

#include <QObject>
#include <QString>
#include <QVariantList>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

// The answer form of a plan question: the question's texts, its options and what the user chose or
// typed. Choosing an option and typing an answer exclude each other; a new request starts with an
// empty form. Submitting hands out one answer (the chosen option's label, else the typed text) and
// clears the form. GUI thread.
class PlanAnswerForm : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    // The request's message id; a change clears the form.
    Q_PROPERTY(QString requestID READ requestID WRITE setRequestID NOTIFY requestIDChanged)
    // The first question as vm.requests gives it ("question", "header", "options"); empty while the
    // request has none.
    Q_PROPERTY(QVariantMap question READ question WRITE setQuestion NOTIFY questionChanged)
    // The number of questions after the first.
    Q_PROPERTY(int furtherQuestionCount READ furtherQuestionCount WRITE setFurtherQuestionCount NOTIFY questionChanged)

    Q_PROPERTY(bool hasQuestion READ hasQuestion NOTIFY questionChanged)
    // The header in capitals; empty when it is blank.
    Q_PROPERTY(QString headerText READ headerText NOTIFY questionChanged)
    Q_PROPERTY(QString questionText READ questionText NOTIFY questionChanged)
    // "+2 additional question(s) will follow"; empty when none follows.
    Q_PROPERTY(QString furtherQuestionsText READ furtherQuestionsText NOTIFY questionChanged)
    // [{label, description, numberText}], in order.
    Q_PROPERTY(QVariantList options READ options NOTIFY questionChanged)
    // The typed answer's number: one after the options ("3.").
    Q_PROPERTY(QString customNumberText READ customNumberText NOTIFY questionChanged)

    Q_PROPERTY(QString customAnswer READ customAnswer WRITE setCustomAnswer NOTIFY formChanged)
    Q_PROPERTY(bool isCustomAnswerFocused READ isCustomAnswerFocused WRITE setCustomAnswerFocused NOTIFY formChanged)
    Q_PROPERTY(int selectedOptionIndex READ selectedOptionIndex NOTIFY formChanged)
    Q_PROPERTY(int hoveredOptionIndex READ hoveredOptionIndex NOTIFY formChanged)
    // The option drawn as chosen: the selected one while nothing is typed; -1 otherwise.
    Q_PROPERTY(int chosenOptionIndex READ chosenOptionIndex NOTIFY formChanged)
    Q_PROPERTY(bool isCustomRowActive READ isCustomRowActive NOTIFY formChanged)
    Q_PROPERTY(bool canSubmit READ canSubmit NOTIFY formChanged)

public:
    explicit PlanAnswerForm(QObject *parent = nullptr);

    QString requestID() const { return m_requestID; }
    void setRequestID(const QString &requestID);
    QVariantMap question() const { return m_question; }
    void setQuestion(const QVariantMap &question);
    int furtherQuestionCount() const { return m_furtherQuestionCount; }
    void setFurtherQuestionCount(int count);

    bool hasQuestion() const { return !m_question.isEmpty(); }
    QString headerText() const;
    QString questionText() const;
    QString furtherQuestionsText() const;
    QVariantList options() const;
    QString customNumberText() const;

    QString customAnswer() const { return m_customAnswer; }
    void setCustomAnswer(const QString &answer);
    bool isCustomAnswerFocused() const { return m_isCustomFocused; }
    void setCustomAnswerFocused(bool focused);
    int selectedOptionIndex() const { return m_selected; }
    int hoveredOptionIndex() const { return m_hovered; }
    int chosenOptionIndex() const;
    bool isCustomRowActive() const;
    bool canSubmit() const;

    Q_INVOKABLE void selectOption(int index);
    // The pointer entered (or left) the option's row.
    Q_INVOKABLE void setOptionHover(int index, bool inside);
    // The typed answer's row was clicked: its field takes the focus and the choice is cleared.
    Q_INVOKABLE void focusCustomAnswer();
    // The answer to send, and the form cleared; empty, changing nothing, when there is none.
    Q_INVOKABLE QString takeAnswer();
    Q_INVOKABLE void reset();

Q_SIGNALS:
    void requestIDChanged();
    void questionChanged();
    void formChanged();

private:
    QString trimmedCustomAnswer() const { return m_customAnswer.trimmed(); }
    qsizetype optionCount() const;

    QString m_requestID;
    QVariantMap m_question;
    int m_furtherQuestionCount = 0;
    QString m_customAnswer;
    bool m_isCustomFocused = false;
    int m_selected = -1;
    int m_hovered = -1;
};
