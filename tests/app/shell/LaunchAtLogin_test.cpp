// The login item as an XDG autostart entry: the Exec quoting, registering and unregistering,
// and a failure that is logged and answered false.
#include "app/shell/LaunchAtLogin.h"
#include "platform/linux/XdgAutostart.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

TEST(LaunchAtLogin, ExecIsQuotedAsTheDesktopEntryStandardAsks)
{
    struct Case
    {
        QString program;
        QString exec; // as written in the file
    };
    const Case cases[] = {
        {"/usr/bin/ombrix", "/usr/bin/ombrix"},
        {"/opt/My Apps/ombrix", "\"/opt/My Apps/ombrix\""},
        {"/opt/100%/ombrix", "/opt/100%%/ombrix"},
        {"/opt/it's/ombrix", "\"/opt/it's/ombrix\""},
        // Inside quotes ", `, $ and \ take a backslash; then every backslash is doubled as a
        // string value.
        {"/opt/a$b/ombrix", "\"/opt/a\\\\$b/ombrix\""},
        {"/opt/say \"hi\"/ombrix", "\"/opt/say \\\\\"hi\\\\\"/ombrix\""},
        {"/opt/tick`x/ombrix", "\"/opt/tick\\\\`x/ombrix\""},
        {"/opt/back\\slash/ombrix", "\"/opt/back\\\\\\\\slash/ombrix\""},
        {"/opt/50% off/ombrix", "\"/opt/50%% off/ombrix\""},
        {"/opt/line\nbreak/ombrix", "\"/opt/line\\nbreak/ombrix\""},
        {"/opt/~user/ombrix", "\"/opt/~user/ombrix\""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.program.toStdString());
        EXPECT_EQ(XdgAutostart::execValue(c.program), c.exec);
    }
}

TEST(LaunchAtLogin, RegisteringWritesTheAutostartEntryAndUnregisteringRemovesIt)
{
    QTemporaryDir config;
    XdgAutostart item("dev.ombrix.mac", "/opt/Parlora App/ombrix", config.path());
    const QString path = config.filePath("autostart/dev.ombrix.mac.desktop");
    EXPECT_EQ(item.entryPath(), path);

    ASSERT_TRUE(LaunchAtLogin::set(item, true));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), QByteArray("[Desktop Entry]\n"
                                         "Type=Application\n"
                                         "Name=Parlora\n"
                                         "Exec=\"/opt/Parlora App/ombrix\"\n"
                                         "Terminal=false\n"
                                         "X-GNOME-Autostart-enabled=true\n"));
    file.close();
    // Registering again replaces the entry.
    EXPECT_TRUE(LaunchAtLogin::set(item, true));

    EXPECT_TRUE(LaunchAtLogin::set(item, false));
    EXPECT_FALSE(QFile::exists(path));
    // Not registered is already the wanted state.
    EXPECT_TRUE(LaunchAtLogin::set(item, false));
}

TEST(LaunchAtLogin, AFailureIsLoggedAndAnsweredFalse)
{
    QTemporaryDir config;
    // A file where the autostart folder should be.
    QFile blocker(config.filePath("autostart"));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    XdgAutostart item("dev.ombrix.mac", "/usr/bin/ombrix", config.path());

    static QStringList messages;
    messages.clear();
    const auto previous = qInstallMessageHandler(
        [](QtMsgType, const QMessageLogContext&, const QString& text) { messages << text; });
    const bool registered = LaunchAtLogin::set(item, true);
    qInstallMessageHandler(previous);

    EXPECT_FALSE(registered);
    ASSERT_EQ(messages.size(), 1);
    EXPECT_TRUE(messages.first().startsWith(u"Parlora: 로그인 항목 변경 실패: "))
        << messages.first().toStdString();
}
