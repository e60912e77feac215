#include "qml_test_loader.h"
#include "shown_item.h"
#include "test_window.h"
#include "ui/signin/login_gate_kimi_key.h"
#include "ui/signin/login_gate_note.h"

#include <QAccessible>
#include <QQuickItem>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

TEST(LoginGateKimiKey, ConnectNeedsMoreThanSpaces_ErrorStaysUntilASuccess)
{
    LoginGateKimiKey key;
    for (const QString &blank : { QString(), u"  "_s, u"\n\t "_s }) {
        key.setKey(blank);
        EXPECT_FALSE(key.canConnect());
    }
    key.setKey(u"  sk-kimi  "_s);
    EXPECT_TRUE(key.canConnect());

    key.finishConnect(u"The Kimi key could not be saved to Keychain (5)."_s);
    EXPECT_EQ(key.error(), u"The Kimi key could not be saved to Keychain (5)."_s);
    EXPECT_EQ(key.key(), u"  sk-kimi  "_s);
    key.setKey(u"other"_s); // typing keeps the error
    EXPECT_FALSE(key.error().isEmpty());
    key.finishConnect({});
    EXPECT_TRUE(key.error().isEmpty());
    EXPECT_TRUE(key.key().isEmpty());
}

// The signed-out gate with its Kimi Code route, shown and typed into.
class LoginGateKimiRoute : public testing::Test
{
protected:
    std::unique_ptr<QObject> makeGate(bool allowsKimi)
    {
        note.setInputs({}, u"Claude CLI login is required."_s);
        auto gate = loader.createFromData(R"(
import QtQuick
import Corvane.ViewModel
import Corvane.Ui.SignIn
LoginGateView {
    required property AppViewModel vm
    viewModel: vm
    title: "Welcome to Corvane"
    subtitle: "Connect Claude Code or Kimi Code"
})",
            { { u"vm"_s, QVariant::fromValue(&vm) }, { u"allowsKimiConnection"_s, allowsKimi },
                { u"kimiKey"_s, QVariant::fromValue(&kimiKey) }, { u"note"_s, QVariant::fromValue(&note) } });
        return gate;
    }
    QQuickItem *find(QObject *gate, const QString &name) { return gate->findChild<QQuickItem *>(name); }

    TestPorts ports;
    AppViewModel vm{ ports.services() };
    // What the window's content gate hands the gate while it shows.
    LoginGateKimiKey kimiKey;
    LoginGateNote note;
    QmlTestLoader loader;
};

TEST_F(LoginGateKimiRoute, ConnectHandsOnTheKeyAsTyped)
{
    auto gate = makeGate(true);
    ASSERT_TRUE(gate);
    ShownItem shown(gate.get(), QSize(1200, 900));
    QQuickItem *field = find(gate.get(), u"kimiKeyField"_s);
    QQuickItem *connect = find(gate.get(), u"kimiConnectButton"_s);
    ASSERT_TRUE(field && connect);
    EXPECT_TRUE(field->isVisible());
    EXPECT_FALSE(connect->isEnabled());

    field->forceActiveFocus();
    for (const QChar character : u" sk-kimi "_s)
        QTest::keyClick(&shown.window, character.toLatin1());
    EXPECT_TRUE(connect->isEnabled());
    QTest::keyClick(&shown.window, Qt::Key_Return); // Return in the field does nothing
    QSignalSpy requested(gate.get(), SIGNAL(kimiConnectRequested(QString)));
    EXPECT_EQ(requested.count(), 0);
    QMetaObject::invokeMethod(connect, "clicked");
    ASSERT_EQ(requested.count(), 1);
    EXPECT_EQ(requested.first().first().toString(), u" sk-kimi "_s);
    // The key is a secret: the field shows and hands assistive technology a bullet per character,
    // and is named for what it asks.
    EXPECT_EQ(field->property("text").toString(), QString(9, QChar(0x2022)));
    QAccessibleInterface *read = QAccessible::queryAccessibleInterface(field);
    ASSERT_TRUE(read);
    EXPECT_EQ(read->text(QAccessible::Name), u"Kimi Code API key"_s);
    EXPECT_FALSE(read->text(QAccessible::Value).contains(u"kimi"_s));
    ASSERT_TRUE(read->textInterface());
    EXPECT_FALSE(read->textInterface()->text(0, read->textInterface()->characterCount()).contains(u"kimi"_s));

    QQuickItem *error = find(gate.get(), u"kimiConnectionError"_s);
    QMetaObject::invokeMethod(gate.get(), "finishKimiConnect", Q_ARG(QString, u"Enter a Kimi Code API key."_s));
    EXPECT_TRUE(error->isVisible());
    EXPECT_EQ(error->property("text").toString(), u"Enter a Kimi Code API key."_s);
    EXPECT_EQ(field->property("secret").toString(), u" sk-kimi "_s);

    QMetaObject::invokeMethod(gate.get(), "finishKimiConnect", Q_ARG(QString, QString()));
    EXPECT_FALSE(error->isVisible());
    EXPECT_TRUE(field->property("text").toString().isEmpty());
}

// With no CLI there is nothing to log in with: the missing-CLI form says how to install it and
// looks for it again, the signed-out form offers the login.
TEST_F(LoginGateKimiRoute, CliMissingFormSaysHowToInstallInsteadOfALogin)
{
    auto gate = makeGate(false);
    ASSERT_TRUE(gate);
    gate->setProperty("isCliMissing", true);
    ShownItem shown(gate.get(), QSize(1200, 900));
    EXPECT_FALSE(find(gate.get(), u"kimiKeyRow"_s)->isVisible());
    QMetaObject::invokeMethod(gate.get(), "finishKimiConnect", Q_ARG(QString, u"failed"_s));
    EXPECT_FALSE(find(gate.get(), u"kimiConnectionError"_s)->isVisible());
    EXPECT_FALSE(find(gate.get(), u"openClaudeLoginButton"_s)->isVisible());
    QQuickItem *hint = find(gate.get(), u"installClaudeHint"_s);
    ASSERT_TRUE(hint);
    EXPECT_TRUE(hint->isVisible());
    EXPECT_TRUE(hint->property("text").toString().contains(u"npm install -g @anthropic-ai/claude-code"_s));
    EXPECT_TRUE(find(gate.get(), u"checkClaudeAgainButton"_s)->isVisible());

    gate->setProperty("isCliMissing", false);
    EXPECT_TRUE(find(gate.get(), u"openClaudeLoginButton"_s)->isVisible());
    EXPECT_FALSE(hint->isVisible());
    EXPECT_FALSE(find(gate.get(), u"checkClaudeAgainButton"_s)->isVisible());
}

} // namespace
