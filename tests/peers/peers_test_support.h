#pragma once

#include "agent_clis.h"
#include "cli_environment.h"
#include "cli_run.h"
#include "mock_server.h"
#include "test_environment.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>

#include <gtest/gtest.h>
#include <optional>

inline QString readText(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

// What the tests of this folder share: a CLI and a mock for each test, and lookups in what the CLI
// printed.
class AgentCliTest : public testing::Test
{
protected:
    AgentCliTest(AgentCli cli, MockServer::Api api)
        : m_cli(cli)
        , m_api(api)
    { }

    void SetUp() override
    {
        const auto program = AgentClis::executable(m_cli);
        ASSERT_TRUE(program) << program.error().toStdString();
        m_program = *program;
        m_folders = CliFolders::ofRunningTest();
        m_work = TestEnvironment::scratchHome() + QStringLiteral("/projects/app");
        QDir().mkpath(m_work);
    }

    // Starts the mock of this test; null (and the test failed) when it does not start.
    MockServer *startMock(const MockServer::Options &options = {})
    {
        auto mock = MockServer::start(m_api, TestEnvironment::scratchHome() + QStringLiteral("/mock"), options);
        if (!mock) {
            ADD_FAILURE() << mock.error().toStdString();
            return nullptr;
        }
        m_mock = std::move(*mock);
        return m_mock.get();
    }

    CliRunResult run(
        const QStringList &arguments, const QProcessEnvironment &environment, const QByteArray &standardInput = {})
    {
        return CliRunner::run({ m_program, arguments, m_work, environment, standardInput });
    }

    // Every request the mock received was a POST to `path` carrying `credentialHeader`, and the
    // key sent in it never reached the mock's log.
    void expectOnlyModelRequests(const QString &path, const QString &credentialHeader, const QString &key) const
    {
        const QList<QJsonObject> requests = m_mock->requests();
        ASSERT_FALSE(requests.isEmpty());
        for (const QJsonObject &request : requests) {
            EXPECT_EQ(request.value(QLatin1StringView("method")).toString(), QStringLiteral("POST"));
            EXPECT_EQ(request.value(QLatin1StringView("path")).toString(), path);
            EXPECT_TRUE(request.value(QLatin1StringView("header_names")).toArray().contains(credentialHeader));
        }
        EXPECT_FALSE(readText(m_mock->logPath()).contains(key));
    }

    AgentCli m_cli;
    MockServer::Api m_api;
    QString m_program;
    CliFolders m_folders;
    QString m_work;
    std::unique_ptr<MockServer> m_mock;
};

// The first object of `objects` whose "type" is `type` (and whose "subtype" is `subtype`, if given).
inline std::optional<QJsonObject> firstOfType(
    const QList<QJsonObject> &objects, const QString &type, const QString &subtype = {})
{
    for (const QJsonObject &object : objects) {
        if (object.value(QLatin1StringView("type")).toString() == type
            && (subtype.isEmpty() || object.value(QLatin1StringView("subtype")).toString() == subtype))
            return object;
    }
    return std::nullopt;
}

inline QStringList types(const QList<QJsonObject> &objects)
{
    QStringList out;
    for (const QJsonObject &object : objects)
        out.append(object.value(QLatin1StringView("type")).toString());
    return out;
}
