#pragma once
// Helpers every test shares: which private services the launcher started, and waiting for
// a condition with a time-out instead of sleeping.
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QString>
#include <QTemporaryDir>
#include <QThread>
#include <gtest/gtest.h>

namespace testenv {

// True when the launcher started the named service ("x11", "dbus", "atspi", "keyring",
// "pulse") for this test process.
inline bool hasService(const char* name)
{
    const QStringList started = qEnvironmentVariable("OMBRIX_TEST_SERVICES").split(u',');
    return started.contains(QString::fromLatin1(name));
}

inline bool underCi()
{
    return qEnvironmentVariable("CI") == u"true";
}

// Settings and data files of this test process in a temporary folder of their own, emptied
// by every call: XDG_CONFIG_HOME is <folder>/config and XDG_DATA_HOME <folder>/data from the
// first call, which must come before the settings store is first used. Answers the folder.
inline QString freshXdgHome()
{
    static QTemporaryDir home;
    static const bool set = [] {
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(home.path() + "/config"));
        qputenv("XDG_DATA_HOME", QFile::encodeName(home.path() + "/data"));
        return true;
    }();
    Q_UNUSED(set);
    QDir(home.path()).removeRecursively();
    return home.path();
}

namespace detail {
// One short turn of the event loop; the pause keeps a wait from spinning on a loaded machine.
inline void pumpOnce()
{
    QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    QThread::msleep(1);
}
} // namespace detail

// Pumps the event loop until pred() holds or the time-out passes.
template <typename Pred> bool waitFor(Pred pred, int timeoutMs = 5000)
{
    QDeadlineTimer deadline(timeoutMs);
    while (!pred()) {
        if (deadline.hasExpired())
            return false;
        detail::pumpOnce();
    }
    return true;
}

// Runs the event loop for ms milliseconds: waiting out a delay of the code under test, or
// giving something that must not happen the time to show.
inline void pumpFor(int ms)
{
    QDeadlineTimer deadline(ms);
    while (!deadline.hasExpired())
        detail::pumpOnce();
}

// Presses the keys in order with `key(keysym, pressed)` and releases them in reverse, as a
// hand plays a chord; false at the first key that could not be sent.
template <typename Keys, typename Key> bool chord(const Keys& keysyms, Key key)
{
    for (const auto& k : keysyms)
        if (!key(k, true))
            return false;
    for (auto it = keysyms.crbegin(); it != keysyms.crend(); ++it)
        if (!key(*it, false))
            return false;
    return true;
}

} // namespace testenv

// Skips a test when a service is missing, except under CI, where the launcher must have
// started it and its absence fails the run.
#define OMBRIX_REQUIRE_SERVICE(name)                                                               \
    do {                                                                                           \
        if (!testenv::hasService(name)) {                                                          \
            if (testenv::underCi())                                                                \
                FAIL() << "service " << name << " was not started by the test launcher";           \
            GTEST_SKIP() << "service " << name << " is not available";                             \
        }                                                                                          \
    } while (0)
