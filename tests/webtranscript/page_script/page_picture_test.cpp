// The transcript page of a long conversation drawn in a real window on the X display, with
// software rendering, and the run cards its pills open. With CORVANE_SCREENSHOT_DIR set the
// pictures are kept there for a person to look at: the conversation from its top, its middle and
// its end, and each card over the page.

#include "page_script_fixture.h"
#include "rich_thread.h"
#include "test_environment.h"
#include "ui/webtranscript/run_changes_card_model.h"
#include "viewmodel/timeline/timeline_host.h"
#include "viewmodel/transcript/spawned_subagents_value.h"
#include "viewmodel/transcript/web_transcript_host_values.h"
#include "virtual_clock.h"
#include "wait_until.h"

#include <QBuffer>
#include <QColor>
#include <QDir>
#include <QGuiApplication>
#include <QHash>
#include <QImage>
#include <QPainter>
#include <QQmlComponent>
#include <QQuickView>
#include <QSet>
#include <QTest>
#include <QtQml/qqmlextensionplugin.h>

Q_IMPORT_QML_PLUGIN(Corvane_Ui_EffectsPlugin)
Q_IMPORT_QML_PLUGIN(Corvane_Ui_TimelinePlugin)

using namespace Qt::StringLiterals;

namespace {

// A small picture to attach: a gradient with a few shapes, as a PNG.
QByteArray attachmentPicture()
{
    QImage image(480, 320, QImage::Format_RGB32);
    QPainter painter(&image);
    QLinearGradient gradient(0, 0, 480, 320);
    gradient.setColorAt(0, QColor(0x2b, 0x5f, 0xd9));
    gradient.setColorAt(1, QColor(0xc2, 0x3b, 0xd4));
    painter.fillRect(image.rect(), gradient);
    painter.setBrush(QColor(255, 255, 255, 200));
    painter.drawRoundedRect(40, 40, 140, 240, 16, 16);
    painter.drawEllipse(QPoint(330, 160), 80, 80);
    painter.end();
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

int distinctColours(const QImage &picture)
{
    QSet<QRgb> colours;
    for (int y = 0; y < picture.height(); y += 5) {
        for (int x = 0; x < picture.width(); x += 5)
            colours.insert(picture.pixel(x, y));
    }
    return colours.size();
}

// The share of the picture's pixels that have its commonest colour: near 1 for an empty area.
double commonestShare(const QImage &picture)
{
    QHash<QRgb, int> counts;
    int commonest = 0;
    for (int y = 0; y < picture.height(); ++y) {
        for (int x = 0; x < picture.width(); ++x)
            commonest = std::max(commonest, ++counts[picture.pixel(x, y)]);
    }
    return picture.isNull() ? 1 : double(commonest) / (picture.width() * picture.height());
}

} // namespace

TEST_F(PageScriptTest, LongConversation_IsDrawn)
{
    if (QGuiApplication::platformName() != "xcb"_L1)
        GTEST_SKIP() << "needs an X display (scripts/run-tests.sh)";
    const QString image
        = TestEnvironment::writeFile(TestEnvironment::scratchHome() + u"/sidebar.png"_s, attachmentPicture());
    m_view->resize(980, 900);
    m_view->setColor(QColor(0x1C, 0x1C, 0x1E)); // the pane's dark backdrop under the transparent page
    m_coordinator->setProperty("topPadding", 24);
    m_coordinator->setProperty("bottomPadding", 60);
    show(RichThread::content(image, true, QDateTime::currentDateTimeUtc().addSecs(-83)));
    ASSERT_TRUE(waitForPage(u"document.querySelectorAll('.cv-viz.is-ready').length === 1"
                            " && document.querySelector('img.attachment-image').complete"_s));
    evaluate(u"document.querySelectorAll('details.timeline-edit-disclosure').forEach((d) => d.open = true); true"_s);
    // The entrance and the frame's fade are over; what runs on is the orb and the shimmers.
    ASSERT_TRUE(waitForPage(u"document.getAnimations().every((a) => a.playState === 'finished'"
                            " || a.effect.getTiming().iterations === Infinity)"_s));

    const QString folder = qEnvironmentVariable("CORVANE_SCREENSHOT_DIR");
    const QList<std::pair<QString, QString>> places{ { u"top"_s, u"0"_s },
        { u"middle"_s, u"(document.documentElement.scrollHeight - innerHeight) / 2"_s },
        { u"end"_s, u"document.documentElement.scrollHeight"_s } };
    int shot = 0;
    for (const auto &[name, offset] : places) {
        // Scrolled, with a marker of this picture's own colour in the corner: the window shows the
        // page's new frame once its corner has that colour.
        const QColor marker = QColor::fromHsv(40 + 100 * shot++, 255, 255).toRgb();
        evaluate(u"(function () { window.scrollTo(0, %1);"
                 " let marker = document.getElementById('cv-probe-marker');"
                 " if (!marker) { marker = document.createElement('div'); marker.id = 'cv-probe-marker';"
                 "   marker.style.cssText = 'position:fixed;left:0;top:0;width:3px;height:3px;z-index:99999';"
                 "   document.body.appendChild(marker); }"
                 " marker.style.background = '%2'; })(); true"_s.arg(offset, marker.name()));
        // The visualisation's frame draws in a process of its own, which starts drawing once the
        // frame comes into view: where it shows, wait for its picture too.
        const QVariantList frame
            = evaluate(u"(function () { const r = document.querySelector('.cv-viz iframe')"
                       ".getBoundingClientRect(); return r.bottom > 0 && r.top < innerHeight"
                       " ? [r.left, r.top, r.width, Math.min(r.bottom, innerHeight) - r.top] : []; })()"_s)
                  .toList();
        const QRect frameArea = frame.size() == 4
            ? webView()
                  ->mapRectToScene(QRectF(frame[0].toDouble(), std::max(0.0, frame[1].toDouble()), frame[2].toDouble(),
                      frame[3].toDouble()))
                  .toAlignedRect()
                  .adjusted(12, 12, -12, -12)
            : QRect();
        QImage picture;
        EXPECT_TRUE(waitUntil(
            [&] {
                picture = m_view->grabWindow();
                return picture.pixelColor(1, 1).rgb() == marker.rgb()
                    && (frameArea.isEmpty() || commonestShare(picture.copy(frameArea)) < 0.9);
            },
            std::chrono::seconds(20)))
            << name.toStdString() << " reaches the window";
        EXPECT_GT(distinctColours(picture), 40) << name.toStdString() << " is drawn";
        if (!folder.isEmpty()) {
            QDir().mkpath(folder);
            picture.save(folder + u"/transcript_rich_"_s + name + u".png"_s);
        }
    }
}

namespace {

// The runs of the shown conversation for the cards the pills open, looked up by run id.
class ShownRuns : public QObject
{
    Q_OBJECT
public:
    explicit ShownRuns(const WebTranscriptContent &content)
        : m_content(content)
    { }
    Q_INVOKABLE AgentRunValue run(const QString &runID) const
    {
        const AgentRunRecord *found = WebTranscriptHostValues::runRecord(m_content.messages, runID);
        return AgentRunValue{ SharedValue<AgentRunRecord>(found ? *found : AgentRunRecord()) };
    }
    Q_INVOKABLE SpawnedSubagentsValue subagents(const QString &runID) const
    {
        return SpawnedSubagentsValue{ m_content.spawnedSubagentsByRunID.value(runID) };
    }

private:
    WebTranscriptContent m_content;
};

// The page with its floating cards, as the conversation pane will host them.
const QByteArray cardScene = R"(
import QtQuick
import Corvane.Ui.Timeline
import Corvane.Ui.WebTranscript
Item {
    id: scene
    required property WebTranscriptCoordinator coordinator
    required property QtObject runs
    required property TimelineHost host
    property bool reasoningOpen: false
    property runPillPayload reasoningPayload
    property bool changesOpen: false
    property runPillPayload changesPayload
    property subagentHoverPayload hover
    WebTranscriptView {
        anchors.fill: parent
        coordinator: scene.coordinator
    }
    WebTranscriptPopoverLayer {
        anchors.fill: parent
        hovering: false
        hoverPayload: scene.hover
        reasoningPresented: scene.reasoningOpen
        reasoningPayload: scene.reasoningPayload
        changesPresented: scene.changesOpen
        changesPayload: scene.changesPayload
        reasoningCard: Component {
            WebRunReasoningHoverCard {
                id: reasoningCard
                objectName: "reasoningCard"
                run: scene.runs.run(reasoningCard.runID)
                isLive: false
                spawnedSubagents: scene.runs.subagents(reasoningCard.runID)
            }
        }
        changesCard: Component {
            WebRunChangesHoverCard {
                id: changesCard
                objectName: "changesCard"
                run: scene.runs.run(changesCard.runID)
                host: scene.host
                inFlightAction: ""
            }
        }
    }
    Connections {
        target: scene.coordinator
        // The payload first: the layer reads the run id when it makes the card.
        function onReasoningPresentationChanged(payload) {
            if (payload)
                scene.reasoningPayload = payload;
            scene.reasoningOpen = !!payload;
        }
        function onChangesPresentationChanged(payload) {
            if (payload)
                scene.changesPayload = payload;
            scene.changesOpen = !!payload;
        }
    }
})";

} // namespace

TEST_F(PageScriptTest, RunCards_OpenFromTheirPills)
{
    if (QGuiApplication::platformName() != "xcb"_L1)
        GTEST_SKIP() << "needs an X display (scripts/run-tests.sh)";
    const WebTranscriptContent content = RichThread::content({}, false);
    ShownRuns runs(content);
    VirtualClock clock;
    TimelineHost host(clock);
    const QString diffKey = u"RUN-1|/repo/src/model/message_text.cpp"_s;
    host.setRunDiffs({ { diffKey,
                         WebTranscriptHostValues::runRecord(content.messages, RichThread::firstRunID)
                             ->persistedInlineDiffLinesByPath->value(u"/repo/src/model/message_text.cpp"_s) } },
        {});

    QQuickView view;
    view.engine()->addImportPath(u"qrc:/"_s);
    view.setColor(QColor(0x1C, 0x1C, 0x1E));
    view.setResizeMode(QQuickView::SizeRootObjectToView);
    view.resize(1000, 820);
    QQmlComponent scene(view.engine());
    scene.setData(cardScene, QUrl(u"qrc:/scene.qml"_s));
    ASSERT_TRUE(scene.isReady()) << scene.errorString().toStdString();
    QObject *root = scene.createWithInitialProperties({ { u"coordinator"_s, QVariant::fromValue(m_coordinator.get()) },
        { u"runs"_s, QVariant::fromValue(&runs) }, { u"host"_s, QVariant::fromValue(&host) } });
    ASSERT_TRUE(root);
    view.setContent(QUrl(), &scene, root);
    m_view->hide();
    view.show();
    m_coordinator->setProperty("topPadding", 24);
    m_coordinator->setProperty("bottomPadding", 60);
    m_coordinator->setContent(content);
    m_coordinator->updateNow();
    ASSERT_TRUE(waitUntil([&] { return m_coordinator->state().hasLoadedPage; }, std::chrono::seconds(30)));
    ASSERT_TRUE(WebEngineTest::waitFor(m_coordinator->webView(),
        u"document.getAnimations().every((a) => a.playState === 'finished'"
        " || a.effect.getTiming().iterations === Infinity)"_s));
    const QString folder = qEnvironmentVariable("CORVANE_SCREENSHOT_DIR");

    const auto clickPill = [&](const QString &selector) {
        const QVariantList centre = WebEngineTest::evaluate(m_coordinator->webView(),
            u"(function () { const pill = document.querySelector(%1); pill.scrollIntoView({ block: 'center' });"
            " const r = pill.getBoundingClientRect(); return [r.left + r.width / 2, r.top + r.height / 2]; })()"_s.arg(
                TranscriptDocument::scriptLiteral(selector)))
                                        .toList();
        ASSERT_EQ(centre.size(), 2);
        const QPoint point
            = m_coordinator->webView()->mapToScene(QPointF(centre[0].toDouble(), centre[1].toDouble())).toPoint();
        // The page shows the scrolled place before the click lands.
        WebEngineTest::evaluate(m_coordinator->webView(),
            u"window.cvPainted = false; requestAnimationFrame(() => requestAnimationFrame(() => cvPainted = true)); true"_s);
        ASSERT_TRUE(WebEngineTest::waitFor(m_coordinator->webView(), u"window.cvPainted === true"_s));
        QTest::mouseClick(&view, Qt::LeftButton, {}, point);
    };
    const auto card = [&](const QString &name) -> QQuickItem * {
        auto *item = root->findChild<QQuickItem *>(name);
        return item && item->isVisible() && item->width() > 0 ? item : nullptr;
    };

    clickPill(u"[data-cv-reasoning][data-run-id=\"RUN-1\"]"_s);
    ASSERT_TRUE(waitUntil([&] { return card(u"reasoningCard"_s) != nullptr; }))
        << root->property("reasoningOpen").toBool() << " "
        << (root->findChild<QQuickItem *>(u"reasoningCard"_s) ? "made" : "not made") << " "
        << WebEngineTest::evaluate(m_coordinator->webView(), u"String(window.cvReasoningPopoverPresented)"_s)
               .toString()
               .toStdString();
    EXPECT_EQ(card(u"reasoningCard"_s)->property("runID").toString(), RichThread::firstRunID);
    if (!folder.isEmpty())
        view.grabWindow().save(folder + u"/run_reasoning_card.png"_s);

    clickPill(u"[data-cv-changes][data-run-id=\"RUN-1\"]"_s);
    ASSERT_TRUE(waitUntil([&] { return card(u"changesCard"_s) != nullptr && card(u"reasoningCard"_s) == nullptr; }))
        << "the changes pill opens its card and closes the reasoning card";
    QQuickItem *changes = card(u"changesCard"_s);
    auto *model = changes->findChild<RunChangesCardModel *>();
    ASSERT_TRUE(model);
    ASSERT_TRUE(model->toggleInlineDiff(model->index(0).data(RunChangesCardModel::ExpansionKeyRole).toString()));
    EXPECT_EQ(model->index(0).data(RunChangesCardModel::DiffStateRole).value<RunChangesCardModel::DiffState>(),
        RunChangesCardModel::DiffState::Lines);
    if (!folder.isEmpty())
        view.grabWindow().save(folder + u"/run_changes_card.png"_s);
    delete root;
}

#include "page_picture_test.moc"
