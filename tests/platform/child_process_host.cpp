// A process that starts one child through ChildProcess and then waits for it, for the tests of what
// happens to the child when this process is killed:
//     child_process_host <shell script>
// prints the child's process id (its group's) on a line of its own once the child runs.

#include "platform/child_process.h"

#include <QCoreApplication>
#include <QProcessEnvironment>

#include <cstdio>

using namespace Qt::StringLiterals;

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    if (argc != 2) {
        std::fputs("usage: child_process_host <shell script>\n", stderr);
        return 2;
    }
    ChildProcess child(
        { u"/bin/sh"_s, { u"-c"_s, QString::fromLocal8Bit(argv[1]) }, QProcessEnvironment::systemEnvironment(), {}, {},
            {} },
        [](QByteArrayView line) {
            std::fprintf(stdout, "child: %.*s\n", int(line.size()), line.data());
            std::fflush(stdout);
        },
        [](QByteArrayView) {});
    if (!child.start())
        return 1;
    std::fprintf(stdout, "%lld\n", child.processId());
    std::fflush(stdout);
    child.waitForFinished();
    return 0;
}
