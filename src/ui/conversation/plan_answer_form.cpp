#include "ui/conversation/plan_answer_form.h"

using namespace Qt::StringLiterals;

PlanAnswerForm::PlanAnswerForm(QObject *parent)
    : QObject(parent)
{ }

void PlanAnswerForm::setRequestID(const QString &requestID)
{
    if (m_requestID == requestID)
        return;
    m_requestID = requestID;
    reset();
    Q_EMIT requestIDChanged();
}

void PlanAnswerForm::setQuestion(const QVariantMap &question)
{
    if (m_question == question)
        return;
    m_question = question;
    Q_EMIT questionChanged();
}

void PlanAnswerForm::setFurtherQuestionCount(int count)
{
    if (m_furtherQuestionCount == count)
        return;
    m_furtherQuestionCount = count;
    Q_EMIT questionChanged();
}

QString PlanAnswerForm::headerText() const
{
    return m_question.value(u"header"_s).toString().trimmed().toUpper();
}

QString PlanAnswerForm::questionText() const
{
    return m_question.value(u"question"_s).toString();
}

QString PlanAnswerForm::furtherQuestionsText() const
{
    if (m_furtherQuestionCount < 1)
        return {};
    return u"+%1 additional question(s) will follow"_s.arg(m_furtherQuestionCount);
}

QVariantList PlanAnswerForm::options() const
{
    QVariantList rows;
    const QVariantList options = m_question.value(u"options"_s).toList();
    for (qsizetype i = 0; i < options.size(); ++i) {
        QVariantMap row = options[i].toMap();
        row.insert(u"numberText"_s, u"%1."_s.arg(i + 1));
        rows.append(row);
    }
    return rows;
}

QString PlanAnswerForm::customNumberText() const
{
    return u"%1."_s.arg(optionCount() + 1);
}

qsizetype PlanAnswerForm::optionCount() const
{
    return m_question.value(u"options"_s).toList().size();
}

void PlanAnswerForm::setCustomAnswer(const QString &answer)
{
    if (m_customAnswer == answer)
        return;
    m_customAnswer = answer;
    // Typing an answer takes the place of a chosen option.
    if (!trimmedCustomAnswer().isEmpty())
        m_selected = -1;
    Q_EMIT formChanged();
}

void PlanAnswerForm::setCustomAnswerFocused(bool focused)
{
    if (m_isCustomFocused == focused)
        return;
    m_isCustomFocused = focused;
    Q_EMIT formChanged();
}

int PlanAnswerForm::chosenOptionIndex() const
{
    return trimmedCustomAnswer().isEmpty() ? m_selected : -1;
}

bool PlanAnswerForm::isCustomRowActive() const
{
    return m_selected < 0 && (!trimmedCustomAnswer().isEmpty() || m_isCustomFocused);
}

bool PlanAnswerForm::canSubmit() const
{
    return !trimmedCustomAnswer().isEmpty() || m_selected >= 0;
}

void PlanAnswerForm::selectOption(int index)
{
    m_selected = index;
    m_customAnswer.clear();
    m_isCustomFocused = false;
    Q_EMIT formChanged();
}

void PlanAnswerForm::setOptionHover(int index, bool inside)
{
    if (inside)
        m_hovered = index;
    else if (m_hovered == index)
        m_hovered = -1;
    else
        return;
    Q_EMIT formChanged();
}

void PlanAnswerForm::focusCustomAnswer()
{
    m_selected = -1;
    m_isCustomFocused = true;
    Q_EMIT formChanged();
}

QString PlanAnswerForm::takeAnswer()
{
    QString answer;
    const QVariantList options = m_question.value(u"options"_s).toList();
    if (m_selected >= 0 && m_selected < options.size())
        answer = options[m_selected].toMap().value(u"label"_s).toString();
    else
        answer = trimmedCustomAnswer();
    if (!answer.isEmpty())
        reset();
    return answer;
}

void PlanAnswerForm::reset()
{
    m_selected = -1;
    m_hovered = -1;
    m_customAnswer.clear();
    m_isCustomFocused = false;
    Q_EMIT formChanged();
}
