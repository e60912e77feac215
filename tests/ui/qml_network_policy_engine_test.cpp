#include "counting_listener.h"
#include "platform/qml_network_policy.h"
#include "wait_until.h"

#include <QQmlComponent>
#include <QQmlEngine>

#include <gtest/gtest.h>
#include <memory>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

// Whatever an element is given, the engine fetches nothing from the network: an Image's source, an
// image in rich text and a request of a script all stop at the engine, while the same file in an
// engine without the rules reaches the listener (so the listener does see a fetch).
TEST(QmlNetworkPolicy, NoElementReachesTheNetwork)
{
    const auto qml = [](const CountingListener &listener) {
        return (uR"(
import QtQuick
Item {
    property bool requestDone: false
    Image { objectName: "image"; source: "%1image.png" }
    Text { textFormat: Text.RichText; text: "<img src=\"%1rich.png\">" }
    Component.onCompleted: {
        const request = new XMLHttpRequest();
        request.onreadystatechange = () => { if (request.readyState === XMLHttpRequest.DONE) requestDone = true; };
        request.open("GET", "%1request");
        request.send();
    }
})"_s.arg(u"http://127.0.0.1:%1/"_s.arg(listener.port())))
            .toUtf8();
    };

    {
        CountingListener listener;
        ASSERT_TRUE(listener.isListening());
        QQmlEngine open;
        QQmlComponent component(&open);
        component.setData(qml(listener), QUrl(u"qrc:/outside-text-test/Open.qml"_s));
        std::unique_ptr<QObject> item(component.create());
        ASSERT_TRUE(item) << component.errorString().toStdString();
        ASSERT_TRUE(waitUntil([&] { return listener.connections() >= 3; }, 30s)) << listener.connections();
    }

    CountingListener listener;
    ASSERT_TRUE(listener.isListening());
    QQmlEngine guarded;
    QmlNetworkPolicy::install(guarded);
    QQmlComponent component(&guarded);
    component.setData(qml(listener), QUrl(u"qrc:/outside-text-test/Guarded.qml"_s));
    std::unique_ptr<QObject> item(component.create());
    ASSERT_TRUE(item) << component.errorString().toStdString();
    QObject *image = item->findChild<QObject *>(u"image"_s);
    ASSERT_TRUE(image);
    // Refused at once, with no request on the wire: the load ends in an error and the script's
    // request is done.
    ASSERT_TRUE(waitUntil([&] {
        return image->property("status").toInt() == 3 /* Image.Error */ && item->property("requestDone").toBool();
    }));
    EXPECT_EQ(listener.connections(), 0);
}
