#include "drop_test_support.h"
#include "qml_test_loader.h"
#include "storage/attachment_file_store.h"
#include "test_environment.h"
#include "test_window.h"
#include "ui/drop/window_file_drop_model.h"
#include "ui/drop/window_file_drop_receiver.h"
#include "ui/skills/skills_library_platform.h"
#include "viewmodel/assembly/window_parts.h"
#include "viewmodel/composer/composer_controller.h"
#include "wait_until.h"

#include <QBuffer>
#include <QDir>
#include <QDropEvent>
#include <QFileInfo>
#include <QImage>
#include <QMimeData>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSignalSpy>
#include <QTest>
#include <QtQml/qqmlextensionplugin.h>

#include <gtest/gtest.h>

Q_IMPORT_QML_PLUGIN(Corvane_Ui_DropPlugin)

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace {

// The signed-in shell in a shown window, with drags sent to the window as the windowing system
// would send them.
class WindowDrop : public testing::Test
{
protected:
    void SetUp() override
    {
        shell = loader.createFromData("import QtQuick\nimport Corvane.ViewModel\nimport Corvane.Ui.Drop\n"
                                      "import Corvane.Ui.Shell\nMainShellView { required property AppViewModel vm; "
                                      "required property WindowParts windowParts; required property "
                                      "WindowFileDropModel windowFileDrop; viewModel: vm; parts: windowParts; "
                                      "fileDrop: windowFileDrop }",
            { { u"vm"_s, QVariant::fromValue(&vm) }, { u"windowParts"_s, QVariant::fromValue(&parts) },
                { u"windowFileDrop"_s, QVariant::fromValue(&fileDrop) } });
        ASSERT_TRUE(shell);
        auto *item = qobject_cast<QQuickItem *>(shell.get());
        window.resize(1440, 900);
        window.setColor(QColor(0x1e, 0x1e, 0x20));
        item->setParentItem(window.contentItem());
        item->setSize(QSizeF(1440, 900));
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
        model = &fileDrop;
        receiver = shell->findChild<WindowFileDropReceiver *>(u"windowFileDropReceiver"_s);
        ASSERT_TRUE(model && receiver);
    }
    void TearDown() override
    {
        if (shell)
            qobject_cast<QQuickItem *>(shell.get())->setParentItem(nullptr);
    }

    bool enter(QMimeData &mime, QPoint at)
    {
        QDragEnterEvent event(at, Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(&window, &event);
        return event.isAccepted();
    }
    bool move(QMimeData &mime, QPoint at)
    {
        QDragMoveEvent event(at, Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(&window, &event);
        return event.isAccepted();
    }
    void leave()
    {
        QDragLeaveEvent event;
        QCoreApplication::sendEvent(&window, &event);
    }
    bool drop(QMimeData &mime, QPoint at)
    {
        QDropEvent event(at, Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(&window, &event);
        return event.isAccepted();
    }
    // With CORVANE_TEST_SHOTS set, a picture of the window as it is now, for a person to look at.
    void saveShot(const char *name)
    {
        const QString folder = qEnvironmentVariable("CORVANE_TEST_SHOTS");
        if (folder.isEmpty())
            return;
        QTest::qWait(60); // for the picture only: it decides nothing
        window.grabWindow().save(folder + u'/' + QLatin1StringView(name) + u".png"_s);
    }
    QList<QUrl> droppedURLs(const QSignalSpy &spy) const
    {
        return spy.isEmpty() ? QList<QUrl>() : spy.last().at(0).value<QList<QUrl>>();
    }

    ScratchTemporaryFolder temporaryFolder;
    const QString tmp = temporaryFolder.path();
    TestPorts ports;
    AppViewModel vm{ ports.services() };
    WindowParts parts{ vm, SkillsLibraryDesktop::platform() };
    WindowFileDropModel fileDrop{ vm.clock() };
    QmlTestLoader loader;
    QQuickWindow window;
    std::unique_ptr<QObject> shell;
    WindowFileDropModel *model = nullptr;
    WindowFileDropReceiver *receiver = nullptr;
};

} // namespace

TEST_F(WindowDrop, FilesFromAFileManagerAreHandedOnToAttach)
{
    const QString a = TestEnvironment::writeFile(TestEnvironment::scratchHome() + u"/files/report.pdf"_s, "%PDF");
    const QString b = TestEnvironment::writeFile(TestEnvironment::scratchHome() + u"/files/notes.txt"_s, "notes");
    QSignalSpy dropped(receiver, &WindowFileDropReceiver::filesReceived);
    QMimeData mime;
    mime.setUrls({ QUrl::fromLocalFile(a), QUrl::fromLocalFile(b) });

    ASSERT_TRUE(enter(mime, QPoint(700, 300)));
    EXPECT_TRUE(model->isTargeted());
    EXPECT_TRUE(model->isAuraVisible());
    EXPECT_TRUE(move(mime, QPoint(720, 320)));
    EXPECT_EQ(model->pointer(), QPointF(720, 320));
    ports.clock->advance(200ms);
    saveShot("window-drop-targeted");
    ASSERT_TRUE(drop(mime, QPoint(720, 320)));

    EXPECT_EQ(droppedURLs(dropped), (QList<QUrl>{ QUrl::fromLocalFile(a), QUrl::fromLocalFile(b) }));
    settleBackgroundWork();
    const QList<AttachmentItem> attached = vm.composerController().state().attachments.get();
    ASSERT_EQ(attached.size(), 2) << "copied into the attachment store and shown in the composer";
    EXPECT_EQ(attached[0].url.fileName(), u"report.pdf"_s);
    EXPECT_EQ(attached[1].url.fileName(), u"notes.txt"_s);
    EXPECT_TRUE(attached[0].url.toLocalFile().startsWith(AttachmentFileStore::attachmentsDirectory().value()));
    EXPECT_FALSE(model->isTargeted());
    ASSERT_TRUE(model->flight());
    EXPECT_EQ(model->flight()->origin, QPointF(720, 320));
    ports.clock->advance(260ms);
    EXPECT_FALSE(model->isAuraVisible());
}

TEST_F(WindowDrop, ADropFliesToTheComposerAndTheFlightEnds)
{
    QQuickItem composer;
    composer.setObjectName(u"composer"_s);
    composer.setParentItem(window.contentItem());
    composer.setPosition(QPointF(500, 760));
    composer.setSize(QSizeF(700, 100));
    const QString a = TestEnvironment::writeFile(TestEnvironment::scratchHome() + u"/files/a.txt"_s, "a");
    QMimeData mime;
    mime.setUrls({ QUrl::fromLocalFile(a) });

    ASSERT_TRUE(enter(mime, QPoint(300, 200)));
    EXPECT_EQ(model->landingFrame(), QRectF(500, 760, 700, 100));
    // The pill sits 54 points above the composer's centre; the glow gathers at the pointer.
    EXPECT_EQ(model->pillCentre(QPointF(0, 0), QSizeF(1440, 900)), QPointF(850, 756));
    EXPECT_EQ(model->glowFocus(QPointF(0, 0), QSizeF(1440, 900)), QPointF(300, 200));
    ASSERT_TRUE(drop(mime, QPoint(300, 200)));

    QQuickItem *packet = nullptr;
    ASSERT_TRUE(waitUntil([&] {
        QList<QQuickItem *> items{ window.contentItem() };
        for (qsizetype i = 0; i < items.size() && !packet; ++i) {
            if (items.at(i)->objectName() == "windowDropFlightPacket"_L1)
                packet = items.at(i);
            items.append(items.at(i)->childItems());
        }
        return packet != nullptr;
    }));
    EXPECT_EQ(packet->property("from").toPointF(), QPointF(300, 200));
    EXPECT_EQ(packet->property("to").toPointF(), QPointF(850, 810));
    saveShot("window-drop-flight");
    ports.clock->advance(499ms);
    EXPECT_TRUE(model->hasFlight());
    ports.clock->advance(1ms);
    EXPECT_FALSE(model->hasFlight());
    composer.setParentItem(nullptr);
}

TEST_F(WindowDrop, ABrowserImageBecomesAFile)
{
    const QByteArray png = imageBytes("PNG");
    QMimeData mime;
    mime.setData(u"image/png"_s, png);
    mime.setData(u"text/x-moz-url"_s, mozURL(u"https://example.com/img/bluebird.png"_s, u"Blue bird"_s));
    mime.setUrls({ QUrl(u"https://example.com/img/bluebird.png"_s) });
    QSignalSpy dropped(receiver, &WindowFileDropReceiver::filesReceived);

    ASSERT_TRUE(enter(mime, QPoint(400, 400)));
    ASSERT_TRUE(drop(mime, QPoint(400, 400)));
    const QList<QUrl> urls = droppedURLs(dropped);
    ASSERT_EQ(urls.size(), 1);
    const QFileInfo written(urls.first().toLocalFile());
    EXPECT_EQ(written.fileName(), u"Blue bird.png"_s);
    EXPECT_TRUE(written.absoluteFilePath().startsWith(tmp + u"/CorvaneDrops/"_s));
    QFile file(written.absoluteFilePath());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), png);

    // The attaching keeps its own copy in the attachment store.
    settleBackgroundWork();
    ASSERT_EQ(vm.composerController().state().attachments.get().size(), 1);
    const QString store = AttachmentFileStore::attachmentsDirectory().value();
    const QStringList copies = QDir(store).entryList({ u"*"_s }, QDir::Dirs | QDir::NoDotAndDotDot);
    ASSERT_EQ(copies.size(), 1);
    QFile copy(store + u'/' + copies.first() + u"/Blue bird.png"_s);
    ASSERT_TRUE(copy.open(QIODevice::ReadOnly));
    EXPECT_EQ(copy.readAll(), png);
}

TEST_F(WindowDrop, PlainTextIsRefusedAndChangesNothing)
{
    QMimeData mime;
    mime.setText(u"some words"_s);
    QSignalSpy dropped(receiver, &WindowFileDropReceiver::filesReceived);
    EXPECT_FALSE(enter(mime, QPoint(600, 600)));
    EXPECT_FALSE(model->isTargeted());
    EXPECT_FALSE(model->isAuraVisible());
    EXPECT_FALSE(drop(mime, QPoint(600, 600)));
    EXPECT_TRUE(dropped.isEmpty());
    EXPECT_FALSE(model->hasFlight());
}

TEST_F(WindowDrop, LeavingAndReturningWithin90msKeepsTheDropSession)
{
    const QString a = TestEnvironment::writeFile(TestEnvironment::scratchHome() + u"/files/a.txt"_s, "a");
    QMimeData mime;
    mime.setUrls({ QUrl::fromLocalFile(a) });
    ASSERT_TRUE(enter(mime, QPoint(100, 100)));
    const QDateTime epoch = model->sessionEpoch();
    ports.clock->advance(50ms);
    leave();
    ports.clock->advance(80ms);
    ASSERT_TRUE(enter(mime, QPoint(110, 100)));
    ports.clock->advance(300ms);
    EXPECT_TRUE(model->isTargeted());
    EXPECT_TRUE(model->isAuraVisible());
    EXPECT_EQ(model->sessionEpoch(), epoch);

    leave();
    ports.clock->advance(90ms);
    EXPECT_FALSE(model->isTargeted());
    ports.clock->advance(260ms);
    EXPECT_FALSE(model->isAuraVisible());
}

TEST_F(WindowDrop, AFolderIsRefusedWithAMessage)
{
    const QString folder = TestEnvironment::scratchHome() + u"/files/src"_s;
    QDir().mkpath(folder);
    QMimeData mime;
    mime.setUrls({ QUrl::fromLocalFile(folder) });
    QSignalSpy dropped(receiver, &WindowFileDropReceiver::filesReceived);
    ASSERT_TRUE(enter(mime, QPoint(500, 500)));
    EXPECT_FALSE(drop(mime, QPoint(500, 500)));
    EXPECT_TRUE(dropped.isEmpty());
    EXPECT_FALSE(model->isTargeted());
    EXPECT_FALSE(model->hasFlight());
    EXPECT_EQ(vm.session()->statusText(), u"Could not attach src: folders cannot be attached"_s);
}
