#include "item_model_tester.h"
#include "ui/conversation/permission_preview_model.h"
#include "ui/conversation/plan_answer_form.h"
#include "ui/conversation/prompt_key_gate.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

// Only a key pressed inside the prompt answers it: Return presses the button that holds the focus
// (none while the prompt itself holds it), Escape denies; "2", Space and letters answer nothing.
TEST(PromptKeyGate, ReturnPressesTheFocusedButtonAndEscapeDenies)
{
    struct Case {
        int key;
        int modifiers;
        int focused;
        int choice;
    };
    const Case cases[] = {
        { Qt::Key_Return, 0, PromptKeyGate::None, PromptKeyGate::None },
        { Qt::Key_Return, 0, PromptKeyGate::AllowOnce, PromptKeyGate::AllowOnce },
        { Qt::Key_Enter, Qt::KeypadModifier, PromptKeyGate::AllowForSession, PromptKeyGate::AllowForSession },
        { Qt::Key_Return, 0, PromptKeyGate::Deny, PromptKeyGate::Deny },
        { Qt::Key_Return, Qt::ShiftModifier, PromptKeyGate::AllowOnce, PromptKeyGate::None },
        { Qt::Key_Escape, 0, PromptKeyGate::None, PromptKeyGate::Deny },
        { Qt::Key_Escape, 0, PromptKeyGate::AllowOnce, PromptKeyGate::Deny },
        { Qt::Key_2, 0, PromptKeyGate::None, PromptKeyGate::None },
        { Qt::Key_2, 0, PromptKeyGate::AllowOnce, PromptKeyGate::None },
        { Qt::Key_Space, 0, PromptKeyGate::None, PromptKeyGate::None },
        { Qt::Key_A, 0, PromptKeyGate::AllowOnce, PromptKeyGate::None },
    };
    for (const Case &c : cases)
        EXPECT_EQ(PromptKeyGate::choiceForKey(c.key, c.modifiers, c.focused), c.choice)
            << "key " << c.key << " modifiers " << c.modifiers << " on " << c.focused;
    EXPECT_TRUE(PromptKeyGate::isTypedText(u"2"_s, 0));
    EXPECT_TRUE(PromptKeyGate::isTypedText(u" "_s, Qt::ShiftModifier));
    EXPECT_FALSE(PromptKeyGate::isTypedText(u"\r"_s, 0));
    EXPECT_FALSE(PromptKeyGate::isTypedText(u"c"_s, Qt::ControlModifier));
}

TEST(PermissionPreviewModel, ListsTheFilesAndOpensTheirDiffs)
{
    const auto line = [](const QString &id, const QString &type, const QString &text) {
        return QVariantMap{ { u"id"_s, id }, { u"kind"_s, QVariantMap{ { u"type"_s, type } } }, { u"text"_s, text } };
    };
    QVariantList lines;
    for (int i = 0; i < 10; ++i)
        lines.append(line(u"l%1"_s.arg(i), u"addition"_s, u"new line"_s));
    lines.append(QVariantMap{ { u"id"_s, u"gap"_s },
        { u"kind"_s, QVariantMap{ { u"type"_s, u"omittedContext"_s }, { u"count"_s, 12 } } },
        { u"text"_s, QString() } });
    const QVariantMap preview{ { u"files"_s, 3 }, { u"additions"_s, 10 }, { u"deletions"_s, -2 },
        { u"items"_s,
            QVariantList{
                QVariantMap{ { u"id"_s, u"a"_s }, { u"path"_s, u"/work/src/main.cpp"_s }, { u"kind"_s, u"edited"_s },
                    { u"additions"_s, 10 }, { u"deletions"_s, 0 }, { u"diffLines"_s, lines } },
                QVariantMap{ { u"id"_s, u"b"_s }, { u"path"_s, u"/work/new_name.txt"_s },
                    { u"originalPath"_s, u"/work/old_name.txt"_s }, { u"kind"_s, u"renamed"_s }, { u"additions"_s, 0 },
                    { u"deletions"_s, 0 }, { u"diffLines"_s, QVariantList() } },
            } } };

    PermissionPreviewModel model;
    ItemModelTester tester(&model);
    model.setRequestID(u"REQ-1"_s);
    model.setPreview(preview);
    EXPECT_EQ(model.filesText(), u"3 files changed"_s) << "the summary's count, whatever the list holds";
    EXPECT_EQ(model.additionsText(), u"+10"_s);
    EXPECT_EQ(model.deletionsText(), u"-0"_s);
    ASSERT_EQ(model.rowCount(), 2);
    const auto value = [&](int row, int role) { return model.index(row).data(role); };
    EXPECT_EQ(value(0, PermissionPreviewModel::VerbRole).toString(), u"Editing"_s);
    EXPECT_EQ(value(0, PermissionPreviewModel::FileNameRole).toString(), u"main.cpp"_s);
    EXPECT_EQ(value(1, PermissionPreviewModel::VerbRole).toString(), u"Renaming"_s);
    EXPECT_EQ(value(1, PermissionPreviewModel::OriginalNameRole).toString(), u"(from old_name.txt)"_s);

    model.toggle(u"b"_s);
    EXPECT_FALSE(value(1, PermissionPreviewModel::IsExpandedRole).toBool()) << "no diff: cannot open";
    model.toggle(u"a"_s);
    ASSERT_TRUE(value(0, PermissionPreviewModel::IsExpandedRole).toBool());
    const QVariantList shown = value(0, PermissionPreviewModel::DiffLinesRole).toList();
    ASSERT_EQ(shown.size(), 11);
    EXPECT_EQ(shown.first().toMap().value(u"marker"_s).toString(), u"+"_s);
    EXPECT_EQ(shown.last().toMap().value(u"text"_s).toString(), u"… 12 unchanged lines omitted"_s);

    // Another request starts with every diff closed, even where the ids coincide.
    model.setRequestID(QString());
    model.setRequestID(u"REQ-2"_s);
    EXPECT_FALSE(value(0, PermissionPreviewModel::IsExpandedRole).toBool());

    model.setPreview(QVariantMap{ { u"files"_s, 1 } });
    EXPECT_EQ(model.filesText(), u"1 file changed"_s);
    EXPECT_EQ(PermissionPreviewModel::diffHeight(2), 90);
    EXPECT_EQ(PermissionPreviewModel::diffHeight(10), 180);
    EXPECT_EQ(PermissionPreviewModel::diffHeight(40), 320);
}

TEST(PlanAnswerForm, ChoosingAndTypingExcludeEachOther)
{
    PlanAnswerForm form;
    form.setRequestID(u"PLAN-1"_s);
    form.setQuestion({ { u"question"_s, u"Which database?"_s }, { u"header"_s, u" storage "_s },
        { u"options"_s,
            QVariantList{ QVariantMap{ { u"label"_s, u"SQLite"_s }, { u"description"_s, u"One file"_s } },
                QVariantMap{ { u"label"_s, u"Postgres"_s }, { u"description"_s, QString() } } } } });
    form.setFurtherQuestionCount(2);
    EXPECT_EQ(form.headerText(), u"STORAGE"_s);
    EXPECT_EQ(form.furtherQuestionsText(), u"+2 additional question(s) will follow"_s);
    EXPECT_EQ(form.options().at(1).toMap().value(u"numberText"_s).toString(), u"2."_s);
    EXPECT_EQ(form.customNumberText(), u"3."_s);
    EXPECT_FALSE(form.canSubmit());
    EXPECT_EQ(form.takeAnswer(), QString());

    form.selectOption(1);
    EXPECT_EQ(form.chosenOptionIndex(), 1);
    form.setCustomAnswer(u"M"_s);
    EXPECT_EQ(form.chosenOptionIndex(), -1);
    EXPECT_EQ(form.selectedOptionIndex(), -1) << "typing clears the choice";
    form.setCustomAnswer(u"  MySQL \n"_s);
    EXPECT_EQ(form.takeAnswer(), u"MySQL"_s);
    EXPECT_EQ(form.customAnswer(), QString()) << "submitting clears the form";

    form.setCustomAnswer(u"x"_s);
    form.setCustomAnswerFocused(true);
    form.selectOption(0);
    EXPECT_EQ(form.customAnswer(), QString());
    EXPECT_FALSE(form.isCustomAnswerFocused());
    EXPECT_EQ(form.takeAnswer(), u"SQLite"_s);

    form.setCustomAnswer(u"   "_s);
    EXPECT_FALSE(form.canSubmit()) << "blanks only";
    form.focusCustomAnswer();
    EXPECT_TRUE(form.isCustomRowActive());

    // Hover: leaving option 1 after entering option 2 keeps option 2.
    form.setOptionHover(0, true);
    form.setOptionHover(1, true);
    form.setOptionHover(0, false);
    EXPECT_EQ(form.hoveredOptionIndex(), 1);

    form.selectOption(1);
    form.setRequestID(u"PLAN-2"_s);
    EXPECT_EQ(form.selectedOptionIndex(), -1) << "a new request starts empty";
}
