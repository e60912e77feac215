#include "platform/user_defaults.h"
#include "test_environment.h"

#include <QSettings>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

TEST(UserDefaults, DottedKeysKeepTheirNameAndBooleansReadBack)
{
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, TestEnvironment::scratchHome() + u"/.config"_s);
    const QString key = u"tarnwick.notifications.enabled"_s;
    EXPECT_FALSE(UserDefaults::value(key));
    EXPECT_TRUE(UserDefaults::boolValue(key, true)) << "absent: the fallback";

    UserDefaults::setValue(key, false);
    EXPECT_FALSE(UserDefaults::boolValue(key, true)) << "a stored false survives the text form of the file";
    UserDefaults::setValue(key, u"maybe"_s);
    EXPECT_TRUE(UserDefaults::boolValue(key, true)) << "no boolean: the fallback";

    QSettings file(TestEnvironment::scratchHome() + u"/.config/qel/Corvane.conf"_s, QSettings::IniFormat);
    EXPECT_TRUE(file.childKeys().contains(key)) << file.allKeys().join(u", "_s).toStdString();
    UserDefaults::remove(key);
    EXPECT_FALSE(UserDefaults::value(key));
}
