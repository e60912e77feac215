#pragma once

#include <QByteArray>
#include <QString>

// Every test runs with HOME, the XDG folders and the agents' config folders pointed into a fresh
// temporary folder, made before the test starts and removed after it ends. The test main installs
// this for every test binary, so no test can read or write the real user's files.
namespace TestEnvironment {

// The scratch folder of the running test (its HOME). Empty outside a test.
QString scratchHome();

// A path inside tests/fixtures of the source tree.
QString fixturePath(const QString &relativePath);

// The whole content of a fixture file; fails the calling test when it cannot be read.
QByteArray readFixture(const QString &relativePath);

// The source and build trees, for tests that run the project's own scripts and executables.
QString sourceDir();
QString binaryDir();

// The configuration of a private D-Bus session bus that only routes, listening in `socketFolder`: no
// service files, so nothing on it is started by activation.
QByteArray privateBusConfiguration(const QString &socketFolder);

// Writes a file (making its parent folders) and returns its absolute path.
QString writeFile(const QString &path, const QByteArray &content);

} // namespace TestEnvironment
