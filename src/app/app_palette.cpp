#include "app/app_palette.h"

#include <QMetaEnum>
#include <QQuickItem>
#include <QQuickWindow>

#include <array>
#include <utility>

namespace AppPalette {

QPalette dark()
{
    const QColor window(0x1e, 0x1e, 0x20);
    const QColor text(0xf2, 0xf2, 0xf5);
    const QColor secondary(0xa0, 0xa0, 0xa8);
    QPalette palette;
    palette.setColor(QPalette::Window, window);
    palette.setColor(QPalette::WindowText, text);
    palette.setColor(QPalette::Base, QColor(0x16, 0x16, 0x18));
    palette.setColor(QPalette::AlternateBase, QColor(0x26, 0x26, 0x2a));
    palette.setColor(QPalette::Text, text);
    palette.setColor(QPalette::PlaceholderText, secondary);
    palette.setColor(QPalette::Button, QColor(0x2c, 0x2c, 0x30));
    palette.setColor(QPalette::ButtonText, text);
    palette.setColor(QPalette::BrightText, Qt::white);
    palette.setColor(QPalette::Highlight, QColor(0x0a, 0x84, 0xff));
    palette.setColor(QPalette::HighlightedText, Qt::white);
    palette.setColor(QPalette::Link, QColor(0x4c, 0xa8, 0xff));
    palette.setColor(QPalette::LinkVisited, QColor(0xb0, 0x8c, 0xff));
    palette.setColor(QPalette::ToolTipBase, QColor(0x2c, 0x2c, 0x30));
    palette.setColor(QPalette::ToolTipText, text);
    // The bevel shades, from the lightest to the darkest: a light default would draw light frames
    // and separators across the dark surfaces.
    palette.setColor(QPalette::Light, QColor(0x3a, 0x3a, 0x40));
    palette.setColor(QPalette::Midlight, QColor(0x34, 0x34, 0x3a));
    palette.setColor(QPalette::Mid, QColor(0x30, 0x30, 0x34));
    palette.setColor(QPalette::Dark, QColor(0x12, 0x12, 0x14));
    palette.setColor(QPalette::Shadow, Qt::black);
    palette.setColor(QPalette::Disabled, QPalette::Text, secondary);
    palette.setColor(QPalette::Disabled, QPalette::ButtonText, secondary);
    palette.setColor(QPalette::Disabled, QPalette::WindowText, secondary);
    return palette;
}

void applyTo(QObject *holder, const QPalette &palette)
{
    // The palette is a QML object with a colour group per state, each with a colour property per
    // role named as the role is with a lower-case first letter.
    auto *holderPalette = holder->property("palette").value<QObject *>();
    if (!holderPalette)
        return;
    static constexpr std::array groups{ std::pair{ "active", QPalette::Active },
        std::pair{ "inactive", QPalette::Inactive }, std::pair{ "disabled", QPalette::Disabled } };
    const QMetaEnum roles = QMetaEnum::fromType<QPalette::ColorRole>();
    for (const auto &[groupName, group] : groups) {
        auto *colors = holderPalette->property(groupName).value<QObject *>();
        if (!colors)
            continue;
        for (int index = 0; index < roles.keyCount(); ++index) {
            const auto role = static_cast<QPalette::ColorRole>(roles.value(index));
            if (role == QPalette::NoRole || role >= QPalette::NColorRoles)
                continue;
            QByteArray name(roles.key(index));
            name[0] = char(QChar::toLower(uint(name[0])));
            colors->setProperty(name.constData(), palette.color(group, role));
        }
    }
}

namespace {

// A popup item shown in the window's overlay belongs to its popup; Qt's dialogs are popups of
// their own classes.
void darkenIfQtDialog(QQuickItem *popupItem)
{
    QObject *popup = popupItem->parent();
    if (popup && (popup->inherits("QQuickFolderDialogImpl") || popup->inherits("QQuickFileDialogImpl")))
        applyTo(popup, dark());
}

void followOverlay(QQuickItem *overlay)
{
    const auto darkenShown = [overlay] {
        for (QQuickItem *popupItem : overlay->childItems())
            darkenIfQtDialog(popupItem);
    };
    QObject::connect(overlay, &QQuickItem::childrenChanged, overlay, darkenShown);
    darkenShown();
}

} // namespace

void darkenQtDialogs(QQuickWindow *window)
{
    // Popups open in the window's overlay, an item beside its content made when first needed.
    QQuickItem *root = window->contentItem();
    const auto findOverlay = [root] {
        for (QQuickItem *child : root->childItems()) {
            if (child->inherits("QQuickOverlay") && !child->property("corvaneFollowed").toBool()) {
                child->setProperty("corvaneFollowed", true);
                followOverlay(child);
            }
        }
    };
    QObject::connect(root, &QQuickItem::childrenChanged, root, findOverlay);
    findOverlay();
}

void darkenWindow(QQuickWindow *window)
{
    applyTo(window, dark());
}

} // namespace AppPalette

void WindowPalette::darkenWindow(QQuickWindow *window)
{
    if (window)
        AppPalette::darkenWindow(window);
}

void WindowPalette::darkenQtDialogs(QQuickWindow *window)
{
    if (window)
        AppPalette::darkenQtDialogs(window);
}
