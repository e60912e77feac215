#include "ui/gauntletanimation/gauntlet_animation_view_model.h"

#include "ui/gauntletanimation/gauntlet_activation_timeline.h"

#include <QGuiApplication>
#include <QKeyEvent>
#include <QLoggingCategory>
#include <QQmlComponent>
#include <QQmlContext>
#include <QQuickWindow>

using namespace Qt::StringLiterals;

Q_LOGGING_CATEGORY(lcGauntletAnimation, "GauntletAnimation")

GauntletAnimationViewModel &GauntletAnimationViewModel::instance()
{
    static auto *controller = new GauntletAnimationViewModel;
    return *controller;
}

GauntletAnimationViewModel *GauntletAnimationViewModel::create(QQmlEngine *, QJSEngine *)
{
    QJSEngine::setObjectOwnership(&instance(), QJSEngine::CppOwnership);
    return &instance();
}

GauntletAnimationViewModel::GauntletAnimationViewModel() = default;

void GauntletAnimationViewModel::addHost(GauntletAnimationHost *host)
{
    m_hosts.removeAll(nullptr);
    if (!m_hosts.contains(host))
        m_hosts.append(host);
}

void GauntletAnimationViewModel::removeHost(GauntletAnimationHost *host)
{
    if (m_view && m_view->parentItem() == host) {
        // The window goes: nothing in it takes the focus back.
        m_focusBefore = nullptr;
        dismissGauntletAnimation();
    }
    m_hosts.removeAll(host);
    m_hosts.removeAll(nullptr);
}

GauntletAnimationHost *GauntletAnimationViewModel::resolveHost(QPointF sourcePoint) const
{
    QList<GauntletAnimationHost *> eligible;
    for (const auto &host : m_hosts) {
        if (host && host->isEligible())
            eligible.append(host);
    }
    const auto hostOf = [&](const QWindow *window) -> GauntletAnimationHost * {
        for (GauntletAnimationHost *host : eligible) {
            if (window && host->window() == window)
                return host;
        }
        return nullptr;
    };
    if (const QWindow *focus = QGuiApplication::focusWindow()) {
        if (GauntletAnimationHost *parentHost = hostOf(focus->transientParent()))
            return parentHost;
        if (GauntletAnimationHost *focusHost = hostOf(focus))
            return focusHost;
    }
    for (GauntletAnimationHost *host : eligible) {
        if (host->window()->frameGeometry().contains(sourcePoint.toPoint()))
            return host;
    }
    return eligible.isEmpty() ? nullptr : eligible.first();
}

void GauntletAnimationViewModel::presentGauntletAnimation(QPointF sourcePoint, const QJSValue &onConfirm)
{
    presentGauntletAnimation(sourcePoint, [onConfirm]() mutable {
        if (onConfirm.isCallable())
            onConfirm.call();
    });
}

void GauntletAnimationViewModel::presentGauntletAnimation(QPointF sourcePoint, std::function<void()> onConfirm)
{
    dismissGauntletAnimation();
    GauntletAnimationHost *host = resolveHost(sourcePoint);
    if (!host)
        return;
    QQmlContext *context = qmlContext(host);
    if (!context) {
        qCWarning(lcGauntletAnimation) << "the host has no QML context; nothing shows";
        return;
    }
    const QPointF local = GauntletActivationTimeline::clampedSource(
        host->mapFromGlobal(sourcePoint), QSizeF(host->width(), host->height()));

    QQmlComponent component(context->engine(), QUrl(u"qrc:/Corvane/Ui/GauntletAnimation/GauntletAnimationView.qml"_s));
    // Qt 6.4 crashes making a component that is not ready with initial properties.
    if (!component.isReady()) {
        qCWarning(lcGauntletAnimation) << "cannot load the activation view:" << component.errorString();
        return;
    }
    QObject *made = component.createWithInitialProperties({ { u"sourcePoint"_s, local } }, context);
    auto *view = qobject_cast<QQuickItem *>(made);
    if (!view) {
        qCWarning(lcGauntletAnimation) << "cannot make the activation view:" << component.errorString();
        delete made;
        return;
    }
    view->setParent(host);
    view->setParentItem(host);
    view->setSize(host->size());
    connect(host, &QQuickItem::widthChanged, view, [view, host] { view->setWidth(host->width()); });
    connect(host, &QQuickItem::heightChanged, view, [view, host] { view->setHeight(host->height()); });
    connect(view, SIGNAL(dismissRequested()), this, SLOT(dismissGauntletAnimation()));
    connect(view, SIGNAL(confirmed()), this, SLOT(confirm()));

    m_view = view;
    m_onConfirm = std::move(onConfirm);
    m_focusBefore = host->window() ? host->window()->activeFocusItem() : nullptr;
    if (!m_filtering) {
        qApp->installEventFilter(this);
        m_filtering = true;
    }
    if (QQuickWindow *window = host->window()) {
        window->raise();
        window->requestActivate();
    }
    view->forceActiveFocus(Qt::OtherFocusReason);
    Q_EMIT isShowingChanged();
}

void GauntletAnimationViewModel::dismissGauntletAnimation()
{
    if (m_filtering) {
        qApp->removeEventFilter(this);
        m_filtering = false;
    }
    m_onConfirm = nullptr;
    if (!m_view)
        return;
    QQuickItem *view = m_view;
    m_view = nullptr;
    // Gone from the window at once; deleted once the signal that may have led here has returned.
    view->setVisible(false);
    view->setParentItem(nullptr);
    view->deleteLater();
    if (m_focusBefore)
        m_focusBefore->forceActiveFocus(Qt::OtherFocusReason);
    m_focusBefore = nullptr;
    Q_EMIT isShowingChanged();
}

void GauntletAnimationViewModel::confirm()
{
    std::function<void()> action = std::move(m_onConfirm);
    dismissGauntletAnimation();
    if (action)
        action();
}

bool GauntletAnimationViewModel::eventFilter(QObject *watched, QEvent *event)
{
    // Escape ends the animation from any window, before a shortcut or an item can take it.
    // A shortcut override is asked of the focused item, the key press goes to the window first.
    const bool escape = (event->type() == QEvent::KeyPress || event->type() == QEvent::ShortcutOverride)
        && static_cast<QKeyEvent *>(event)->key() == Qt::Key_Escape;
    if (m_view && escape) {
        if (event->type() == QEvent::ShortcutOverride) {
            event->accept();
            return true;
        }
        if (watched->isWindowType()) {
            dismissGauntletAnimation();
            return true;
        }
    }
    return QObject::eventFilter(watched, event);
}

GauntletAnimationHost::GauntletAnimationHost(QQuickItem *parent)
    : QQuickItem(parent)
{
    GauntletAnimationViewModel::instance().addHost(this);
}

GauntletAnimationHost::~GauntletAnimationHost()
{
    GauntletAnimationViewModel::instance().removeHost(this);
}

bool GauntletAnimationHost::isEligible() const
{
    const QQuickWindow *w = window();
    return w && w->isVisible() && w->visibility() != QWindow::Minimized && width() > 0 && height() > 0;
}
