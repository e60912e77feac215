#include "computeruse/helper/commands.h"

#include <QCoreApplication>

// The computer-use helper: the application's executable hands its helper mode over to this small
// program, so each of the many helper runs of one tool call starts in milliseconds.
int main(int argc, char *argv[])
{
    QCoreApplication application(argc, argv);
    return ComputerUseHelper::runCommand(QCoreApplication::arguments());
}
