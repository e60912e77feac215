#include "qml_test_loader.h"

#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

namespace {

void createWithoutItsRequiredProperty()
{
    QmlTestLoader loader;
    loader.createFromData("import QtQuick\nItem { required property int count }");
}

void leaveABindingErrorUntaken()
{
    QmlTestLoader loader;
    const auto item = loader.createFromData("import QtQuick\nItem { property int size: missing.value }");
}

} // namespace

TEST(QmlTestLoader, FailsTheTestOnQmlWarnings)
{
    {
        QmlTestLoader loader;
        const auto item = loader.createFromData("import QtQuick\nItem { property int size: missing.value }");
        ASSERT_TRUE(item);
        const QStringList warnings = loader.takeWarnings();
        ASSERT_EQ(warnings.size(), 1);
        EXPECT_TRUE(warnings.first().contains(QStringLiteral("missing is not defined")))
            << warnings.first().toStdString();
    }
    EXPECT_NONFATAL_FAILURE(leaveABindingErrorUntaken(), "missing is not defined");
    EXPECT_NONFATAL_FAILURE(createWithoutItsRequiredProperty(), "Required property count was not initialized");
}
