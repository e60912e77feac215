#include "computeruse/computer_use_helper.h"

#include <QJsonDocument>
#include <QJsonObject>

using namespace Qt::StringLiterals;

namespace ComputerUseHelperBridge {

namespace {

// The commands of the helper, in the order they are matched.
const QStringList &commandNames()
{
    static const QStringList names{ u"list-apps"_s, u"ensure-access"_s, u"get-app-state"_s, u"capture-window"_s,
        u"click-point"_s, u"click-index"_s, u"set-value"_s, u"element-center"_s, u"secondary-action"_s, u"post-key"_s };
    return names;
}

void printJSON(const QJsonObject &object, std::FILE *output)
{
    // QJsonObject keeps its keys sorted, so the line comes out with sorted keys.
    const QByteArray line = QJsonDocument(object).toJson(QJsonDocument::Compact) + '\n';
    std::fwrite(line.constData(), 1, size_t(line.size()), output);
    std::fflush(output);
}

} // namespace

std::optional<QString> requestedCommand(const QStringList &arguments)
{
    const qsizetype flag = arguments.indexOf(launchArgument);
    if (flag < 0 || flag + 1 >= arguments.size())
        return std::nullopt;
    return arguments.at(flag + 1);
}

std::optional<int> runIfRequested(const QStringList &arguments, std::FILE *output)
{
    const std::optional<QString> command = requestedCommand(arguments);
    if (!command)
        return std::nullopt;
    const QString message = commandNames().contains(*command) ? u"Computer use is not available in this build."_s
                                                              : u"Unknown command: "_s + *command;
    printJSON(QJsonObject{ { u"error"_s, message }, { u"ok"_s, false } }, output);
    return 1;
}

} // namespace ComputerUseHelperBridge
