#include "git/git_repository_service.h"
#include "model/diff/unified_diff.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>
#include <cstdio>

using namespace Qt::StringLiterals;

namespace {

constexpr int fileCount = 10'000;
constexpr int changedFileCount = 500; // 450 edited, 50 new
constexpr int largeChangeLines = 5'000;

QString g_repository;
QString g_largeDiff; // the diff text of one file with 5,000 changed lines

bool write(const QString &path, const QByteArray &content)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(content) == content.size();
}

QByteArray fileText(int file, int lines, const char *word)
{
    QByteArray text;
    for (int line = 0; line < lines; ++line)
        text += "file " + QByteArray::number(file) + ' ' + word + " line " + QByteArray::number(line) + '\n';
    return text;
}

bool git(const QStringList &arguments)
{
    const auto result = GitRepositoryService::runGit(QStringList{ u"-C"_s, g_repository } + arguments);
    if (!result || result->exitStatus != 0) {
        std::fprintf(stderr, "git %s failed: %s\n", qPrintable(arguments.join(u' ')),
            result ? qPrintable(result->message()) : "not started");
        return false;
    }
    return true;
}

// 10,000 committed files of 20 lines in 100 folders; 450 of them edited in three places, 50 new
// ones; one more file of 5,000 lines rewritten whole, whose diff the rows benchmark parses.
bool makeRepository(const QString &root)
{
    g_repository = root;
    if (!git({ u"init"_s, u"-q"_s }))
        return false;
    for (int file = 0; file < fileCount; ++file) {
        if (!write(root + u"/dir%1/file%2.txt"_s.arg(file % 100).arg(file), fileText(file, 20, "old")))
            return false;
    }
    if (!write(root + u"/large.txt"_s, fileText(0, largeChangeLines, "old")))
        return false;
    if (!git({ u"add"_s, u"-A"_s }) || !git({ u"commit"_s, u"-q"_s, u"-m"_s, u"start"_s }))
        return false;
    for (int changed = 0; changed < changedFileCount - 50; ++changed) {
        const int file = changed * (fileCount / changedFileCount);
        QByteArray text = fileText(file, 20, "old");
        text.replace("old line 2\n", "new line 2\n").replace("old line 9\n", "new line 9\n");
        text += "appended\n";
        if (!write(root + u"/dir%1/file%2.txt"_s.arg(file % 100).arg(file), text))
            return false;
    }
    for (int added = 0; added < 50; ++added) {
        if (!write(root + u"/new/added%1.txt"_s.arg(added), fileText(added, 30, "new")))
            return false;
    }
    // Stat data as a user's index has it after a status, so the benchmark reads no clean file.
    if (!git({ u"update-index"_s, u"-q"_s, u"--refresh"_s }))
        return false;
    return write(root + u"/large.txt"_s, fileText(0, largeChangeLines, "new"));
}

void snapshot(benchmark::State &state)
{
    qsizetype files = 0;
    for (auto _ : state) {
        const auto result = GitRepositoryService::loadSnapshot(g_repository, 80);
        if (!result) {
            state.SkipWithError(qPrintable(GitRepositoryService::userMessage(result.error())));
            return;
        }
        files = result->diffFiles.size();
        benchmark::DoNotOptimize(result);
    }
    state.counters["files"] = double(files);
}
BENCHMARK(snapshot)->Name("GitSnapshot/10000Files500Changed")->Unit(benchmark::kMillisecond)->UseRealTime();

// The rows of a 5,000-line change: capped at the panel's 1,200 rows, and uncapped with every block
// patch.
void diffRows(benchmark::State &state)
{
    const qsizetype limit = state.range(0);
    qsizetype rows = 0;
    for (auto _ : state) {
        const auto parsed = UnifiedDiff::parseUnifiedDiffLines(g_largeDiff, limit);
        rows = parsed.rows.size();
        benchmark::DoNotOptimize(parsed);
    }
    state.counters["rows"] = double(rows);
}
BENCHMARK(diffRows)->Name("DiffRows/5000LineChange")->Arg(1200)->Arg(20'000)->Unit(benchmark::kMillisecond);

// The same file loaded as the diff panel loads it: git's diff text, then the capped rows.
void fileDiffLoad(benchmark::State &state)
{
    for (auto _ : state) {
        const auto text = GitRepositoryService::fileDiffText(g_repository, u"large.txt"_s);
        if (!text) {
            state.SkipWithError(qPrintable(GitRepositoryService::userMessage(text.error())));
            return;
        }
        benchmark::DoNotOptimize(UnifiedDiff::parseUnifiedDiffLines(*text, 1200));
    }
}
BENCHMARK(fileDiffLoad)->Name("FileDiffLoad/5000LineChange")->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    // The user's own git configuration stays out of the figures; the setup commits need an author.
    qputenv("GIT_CONFIG_NOSYSTEM", "1");
    qputenv("GIT_CONFIG_GLOBAL", "/dev/null");
    for (const char *role : { "AUTHOR", "COMMITTER" }) {
        qputenv(QByteArray("GIT_") + role + "_NAME", "Bench");
        qputenv(QByteArray("GIT_") + role + "_EMAIL", "bench@example.invalid");
    }
    QTemporaryDir folder;
    if (!folder.isValid() || !makeRepository(folder.path())) {
        std::fprintf(stderr, "cannot make the benchmark repository\n");
        return 1;
    }
    const auto large = GitRepositoryService::fileDiffText(g_repository, u"large.txt"_s);
    if (!large) {
        std::fprintf(stderr, "cannot read the large diff\n");
        return 1;
    }
    g_largeDiff = *large;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
