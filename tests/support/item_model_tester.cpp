#include "item_model_tester.h"

#include <QMutex>
#include <QMutexLocker>

#include <cstring>
#include <gtest/gtest.h>

namespace {

QMutex handlerLock;
int activeTesters = 0;
QtMessageHandler previousHandler = nullptr;

// The tester reports a broken rule as a warning of the category "qt.modeltest".
void failOnModelTestWarning(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    if (type != QtDebugMsg && type != QtInfoMsg && context.category
        && std::strcmp(context.category, "qt.modeltest") == 0) {
        ADD_FAILURE() << "item model rule broken: " << message.toStdString();
        return;
    }
    if (previousHandler)
        previousHandler(type, context, message);
}

} // namespace

ItemModelTester::ItemModelTester(QAbstractItemModel *model)
{
    {
        const QMutexLocker locker(&handlerLock);
        if (activeTesters++ == 0)
            previousHandler = qInstallMessageHandler(failOnModelTestWarning);
    }
    m_tester
        = std::make_unique<QAbstractItemModelTester>(model, QAbstractItemModelTester::FailureReportingMode::Warning);
}

ItemModelTester::~ItemModelTester()
{
    m_tester.reset();
    const QMutexLocker locker(&handlerLock);
    if (--activeTesters == 0)
        qInstallMessageHandler(previousHandler);
}
