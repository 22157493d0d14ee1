#pragma once
// The screen-reader-like client of the accessibility bus (tests/support/atspi-client) run
// against this test process: one command per call, answered from this process's event loop.
#include "TestEnv.h"

#include <QCoreApplication>
#include <QProcess>
#include <QStringList>

#include <gtest/gtest.h>

#include <optional>

namespace atspi {

// The command's output, or none when it failed (the failure is reported to the test).
inline std::optional<QString> run(const QStringList& args)
{
    QProcess process;
    process.setProgram(QStringLiteral(OMBRIX_SOURCE_DIR "/tests/support/atspi-client"));
    process.setArguments(QStringList{QString::number(QCoreApplication::applicationPid())} + args);
    process.start();
    const bool done =
        testenv::waitFor([&] { return process.state() == QProcess::NotRunning; }, 20000);
    EXPECT_TRUE(done) << args.join(u' ').toStdString();
    if (!done) {
        process.kill();
        process.waitForFinished();
        return std::nullopt;
    }
    if (process.exitCode() != 0) {
        ADD_FAILURE() << args.join(u' ').toStdString() << ": "
                      << QString::fromUtf8(process.readAllStandardError()).toStdString();
        return std::nullopt;
    }
    return QString::fromUtf8(process.readAllStandardOutput()).trimmed();
}

inline void press(const QString& name)
{
    run({QStringLiteral("press"), name});
}
inline void setText(const QString& name, const QString& text)
{
    run({QStringLiteral("settext"), name, text});
}
inline bool showing(const QString& name)
{
    return run({QStringLiteral("showing"), name}) == QStringLiteral("yes");
}
inline QStringList states(const QString& name)
{
    return run({QStringLiteral("state"), name}).value_or(QString()).split(u' ');
}
inline bool checked(const QString& name)
{
    return states(name).contains(QStringLiteral("checked"));
}
inline bool enabled(const QString& name)
{
    return states(name).contains(QStringLiteral("enabled"));
}

} // namespace atspi
