#include "app/main_window_start.h"

using namespace Qt::StringLiterals;

MainWindowStart::MainWindowStart(AppViewModel &viewModel)
    : m_viewModel(viewModel)
    , m_gate(std::make_unique<ContentGate>())
    , m_updates(std::make_unique<AppUpdateService>())
{
    m_gate->setViewModel(&viewModel);
}

MainWindowStart::~MainWindowStart() = default;

QVariantMap MainWindowStart::initialProperties() const
{
    return { { u"viewModel"_s, QVariant::fromValue(&m_viewModel) }, { u"gate"_s, QVariant::fromValue(m_gate.get()) },
        { u"updates"_s, QVariant::fromValue(m_updates.get()) } };
}

void MainWindowStart::handTo(QObject *window)
{
    if (!window || !m_gate)
        return;
    m_gate.release()->setParent(window);
    m_updates.release()->setParent(window);
}
