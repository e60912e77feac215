#pragma once

#include "test_environment.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

// Compares bytes with a golden file under tests/fixtures/model. On a mismatch the actual bytes are
// written beside the build's tests (golden-actual/<name>) to compare or to adopt after review.
inline void expectMatchesGolden(const QString &name, const QByteArray &actual)
{
    const QByteArray expected = TestEnvironment::readFixture(u"model/"_qs + name);
    if (expected == actual)
        return;
    const QString actualPath = TestEnvironment::binaryDir() + u"/golden-actual/"_qs + name;
    QDir().mkpath(QFileInfo(actualPath).absolutePath());
    QFile file(actualPath);
    if (file.open(QIODevice::WriteOnly))
        file.write(actual);
    ADD_FAILURE() << "output differs from the golden file model/" << name.toStdString() << "; actual output in "
                  << actualPath.toStdString();
}
