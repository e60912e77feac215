#include "ui/computeruse/computer_use_permission_window.h"

#include "platform/qml_network_policy.h"
#include "viewmodel/computeruse/computer_use_permission_model.h"

#include <QGuiApplication>
#include <QQmlEngine>
#include <QQuickView>
#include <QScreen>

using namespace Qt::StringLiterals;

ComputerUsePermissionWindow &ComputerUsePermissionWindow::shared()
{
    // Kept for the life of the process, never torn down after the application object.
    static auto *window = new ComputerUsePermissionWindow;
    return *window;
}

ComputerUsePermissionWindow::ComputerUsePermissionWindow(ComputerUsePermissionModel::Check check)
    : m_check(std::move(check))
{ }

ComputerUsePermissionWindow::~ComputerUsePermissionWindow()
{
    delete m_view.data();
}

void ComputerUsePermissionWindow::show()
{
    if (m_view) {
        installContent();
        m_view->raise();
        m_view->requestActivate();
        return;
    }
    auto *view = new QQuickView;
    m_view = view;
    QmlNetworkPolicy::install(*view->engine());
    view->engine()->addImportPath(u"qrc:/"_s);
    view->setFlags(Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
    view->setColor(Qt::transparent);
    view->setTitle(u"Computer Use"_s);
    view->setResizeMode(QQuickView::SizeRootObjectToView);
    view->setMinimumSize(QSize(440, 400));
    view->resize(500, 460);
    installContent();
    if (const QScreen *screen = QGuiApplication::primaryScreen()) {
        const QRect area = screen->availableGeometry();
        view->setPosition(area.center() - QPoint(view->width() / 2, view->height() / 2));
    }
    QObject::connect(view, &QQuickView::visibleChanged, view, [view](bool visible) {
        if (!visible)
            view->deleteLater();
    });
    view->show();
    view->requestActivate();
}

void ComputerUsePermissionWindow::installContent()
{
    // New content each time: its statuses are read anew and its hint starts hidden.
    auto *model = new ComputerUsePermissionModel(m_check, m_view);
    if (m_model)
        m_model->deleteLater();
    m_model = model;
    QObject::connect(model, &ComputerUsePermissionModel::closeRequested, m_view, &QQuickView::close);
    m_view->setInitialProperties({ { u"model"_s, QVariant::fromValue(model) } });
    m_view->setSource(QUrl(u"qrc:/Corvane/Ui/ComputerUse/ComputerUsePermissionPanel.qml"_s));
    model->start();
}
