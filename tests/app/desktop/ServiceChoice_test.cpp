// Which implementation serves each desktop interface in each kind of session, and when the
// tray application refuses to start for want of a display.
#include "app/desktop/DesktopServices.h"
#include "app/desktop/ServiceChoice.h"
#include "app/shell/StringsBundle.h"

#include <QLocalServer>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

using Kind = DesktopSession::Kind;

TEST(ServiceChoice, EachSessionKindTakesWhatItsCompositorOffers)
{
    using C = ServiceChoice;
    const ServiceChoice x11{};
    struct Row
    {
        Kind kind;
        ServiceChoice choice;
    };
    // In a Wayland session XTest, the X selections and the window manager's hints reach only
    // X clients: none of them serves there.
    const Row rows[] = {
        {Kind::x11, x11},
        // Nothing to choose from: the X11 classes find no server and serve nothing, as today.
        {Kind::none, x11},
        {Kind::kwinWayland,
         {C::Keys::portalShortcuts, C::Typing::portalKeyboard, C::Clipboard::dataControl,
          C::FrontApp::kwinScript, C::Overlay::kwinScript, C::HelperDesk::kwin}},
        {Kind::gnomeWayland,
         {C::Keys::xinput, C::Typing::portalKeyboard, C::Clipboard::mutter, C::FrontApp::atspi,
          C::Overlay::qtFlags, C::HelperDesk::x11}},
        {Kind::otherWayland,
         {C::Keys::portalShortcuts, C::Typing::portalKeyboard, C::Clipboard::dataControl,
          C::FrontApp::atspi, C::Overlay::qtFlags, C::HelperDesk::x11}},
    };
    for (const Row& row : rows)
        EXPECT_EQ(ServiceChoice::forSession({row.kind}), row.choice) << int(row.kind);
}

// Sets the display variables for one case and puts the test's own back afterwards.
class DisplayEnvironment
{
public:
    static constexpr const char* names[] = {"WAYLAND_DISPLAY", "DISPLAY", "XDG_SESSION_TYPE",
                                            "QT_QPA_PLATFORM", "XDG_RUNTIME_DIR"};
    DisplayEnvironment()
    {
        for (const char* name : names)
            m_saved.append({name, qgetenv(name), qEnvironmentVariableIsSet(name)});
    }
    ~DisplayEnvironment()
    {
        for (const auto& [name, value, set] : m_saved) {
            if (set)
                qputenv(name, value);
            else
                qunsetenv(name);
        }
    }
    void set(const QMap<QByteArray, QString>& values)
    {
        for (const char* name : names) {
            if (values.contains(name))
                qputenv(name, values.value(name).toUtf8());
            else
                qunsetenv(name);
        }
    }

private:
    struct Saved
    {
        const char* name;
        QByteArray value;
        bool set;
    };
    QList<Saved> m_saved;
};

TEST(DesktopServices, AWaylandDisplayThatAnswersIsEnoughToStart)
{
    QTemporaryDir runtime;
    ASSERT_TRUE(runtime.isValid());
    // A compositor's socket, as far as a client's connect goes.
    QLocalServer compositor;
    ASSERT_TRUE(compositor.listen(runtime.filePath(QStringLiteral("wayland-test"))));
    const QString socket = compositor.fullServerName();
    const QString dir = runtime.path();
    const QString none = QStringLiteral("<starts>");
    struct Row
    {
        const char* why;
        QMap<QByteArray, QString> environment;
        QString expected;
    };
    const Row rows[] = {
        {"a Wayland session",
         {{"WAYLAND_DISPLAY", "wayland-test"}, {"XDG_RUNTIME_DIR", dir}},
         none},
        {"the socket named by its path", {{"WAYLAND_DISPLAY", socket}}, none},
        {"Qt's Wayland platform chosen by hand",
         {{"WAYLAND_DISPLAY", "wayland-test"},
          {"XDG_RUNTIME_DIR", dir},
          {"QT_QPA_PLATFORM", "wayland"}},
         none},
        {"a compositor that has gone",
         {{"WAYLAND_DISPLAY", "wayland-gone"}, {"XDG_RUNTIME_DIR", dir}},
         localized("app.waylandUnreachable", QStringLiteral("wayland-gone"))},
        {"the X11 road forced without an X server",
         {{"WAYLAND_DISPLAY", "wayland-test"},
          {"XDG_RUNTIME_DIR", dir},
          {"QT_QPA_PLATFORM", "xcb"}},
         localized("app.noDisplay")},
        {"an X server that does not answer",
         {{"DISPLAY", ":97"}},
         localized("app.displayUnreachable", QStringLiteral(":97"))},
        {"no display at all", {}, localized("app.noDisplay")},
        {"another Qt platform", {{"QT_QPA_PLATFORM", "offscreen"}}, none},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.why);
        DisplayEnvironment environment;
        environment.set(row.environment);
        EXPECT_EQ(DesktopServices::missingDisplay().value_or(none), row.expected);
    }
}

} // namespace
