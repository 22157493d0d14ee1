// services: x11 dbus
// The tray menu as a StatusNotifier host reads it over D-Bus (dbusmenu): current right after
// a change, with and without AboutToShow first, keys named as on Linux, the raw copy as an
// item of its own, and the icon's Activate (a plain click) opening the menu. The host is a
// small GDBus program of the test's own, standing in for a desktop panel (see the note in
// the test below).
#include "app/menu/StatusIcon.h"
#include "app/menu/StatusMenu.h"
#include "app/shell/StringsBundle.h"
#include "core/settings/Settings.h"

#include "DictationRig.h"
#include "TestEnv.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QStandardPaths>
#include <QSystemTrayIcon>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// A StatusNotifierWatcher with a host registered, which reads the menu of the item that
// registers as a panel does. Commands on stdin: "layout", "show" (AboutToShow, then
// GetLayout), "icon" (IconName, and each IconPixmap's width, height and count of pixels that
// are not transparent) and "activate"; answers one JSON line each.
const char* host = R"(import sys, json
from gi.repository import Gio, GLib
xml = '''<node><interface name="org.kde.StatusNotifierWatcher">
<method name="RegisterStatusNotifierItem"><arg type="s" direction="in"/></method>
<method name="RegisterStatusNotifierHost"><arg type="s" direction="in"/></method>
<property name="RegisteredStatusNotifierItems" type="as" access="read"/>
<property name="IsStatusNotifierHostRegistered" type="b" access="read"/>
<property name="ProtocolVersion" type="i" access="read"/>
<signal name="StatusNotifierItemRegistered"><arg type="s"/></signal>
</interface></node>'''
items = []
bus = Gio.bus_get_sync(Gio.BusType.SESSION, None)
def call(conn, sender, path, iface, method, params, inv):
    if method == 'RegisterStatusNotifierItem':
        s = params.unpack()[0]
        items.append((sender, s) if s.startswith('/') else (s, '/StatusNotifierItem'))
        print(json.dumps({'item': items[-1][0]}), flush=True)
    inv.return_value(None)
def prop(conn, sender, path, iface, name):
    if name == 'IsStatusNotifierHostRegistered':
        return GLib.Variant('b', True)
    if name == 'ProtocolVersion':
        return GLib.Variant('i', 0)
    return GLib.Variant('as', [i[0] for i in items])
node = Gio.DBusNodeInfo.new_for_xml(xml)
bus.register_object('/StatusNotifierWatcher', node.interfaces[0], call, prop, None)
def owned(*_):
    print(json.dumps({'ready': True}), flush=True)
Gio.bus_own_name_on_connection(bus, 'org.kde.StatusNotifierWatcher', 0, owned, None)
def sync(service, path, iface, method, args, reply):
    return bus.call_sync(service, path, iface, method, args, GLib.VariantType(reply) if reply else None, 0, 5000, None)
def labels(node):
    out = []
    for child in node[2]:
        props = child[1]
        if props.get('type') == 'separator':
            continue
        entry = {'label': props.get('label', ''), 'enabled': props.get('enabled', True),
                 'toggle': props.get('toggle-type', ''), 'state': props.get('toggle-state', -1)}
        if child[2]:
            entry['children'] = labels(child)
        out.append(entry)
    return out
def command(source, condition):
    line = sys.stdin.readline().strip()
    if not line:
        loop.quit()
        return False
    service, path = items[-1]
    try:
        if line == 'icon':
            def get(name, reply):
                return sync(service, path, 'org.freedesktop.DBus.Properties', 'Get',
                            GLib.Variant('(ss)', ('org.kde.StatusNotifierItem', name)), '(v)').unpack()[0]
            pixmaps = get('IconPixmap', '(v)')
            print(json.dumps({'name': get('IconName', '(v)'),
                              'pixmaps': [[w, h, sum(1 for k in range(0, len(data), 4) if data[k] != 0)]
                                          for (w, h, data) in pixmaps]}), flush=True)
            return True
        if line == 'activate':
            sync(service, path, 'org.kde.StatusNotifierItem', 'Activate', GLib.Variant('(ii)', (5, 5)), None)
            print(json.dumps({'done': True}), flush=True)
            return True
        menu = sync(service, path, 'org.freedesktop.DBus.Properties', 'Get',
                    GLib.Variant('(ss)', ('org.kde.StatusNotifierItem', 'Menu')), '(v)').unpack()[0]
        if line == 'show':
            sync(service, menu, 'com.canonical.dbusmenu', 'AboutToShow', GLib.Variant('(i)', (0,)), None)
        layout = sync(service, menu, 'com.canonical.dbusmenu', 'GetLayout',
                      GLib.Variant('(iias)', (0, -1, [])), '(u(ia{sv}av))').unpack()[1]
        print(json.dumps({'items': labels(layout)}), flush=True)
    except GLib.Error as e:
        print(json.dumps({'error': e.message}), flush=True)
    return True
GLib.io_add_watch(sys.stdin, GLib.IO_IN, command)
loop = GLib.MainLoop()
loop.run()
)";

class TrayHost : public DictationRig
{
protected:
    QTemporaryDir dir;
    QProcess process;
    QList<QJsonObject> answers;

    void SetUp() override
    {
        OMBRIX_REQUIRE_SERVICE("x11");
        OMBRIX_REQUIRE_SERVICE("dbus");
        const QString python =
            QStandardPaths::findExecutable(QStringLiteral("python3"), {QStringLiteral("/usr/bin")});
        if (python.isEmpty() ||
            QProcess::execute(python, {QStringLiteral("-c"), QStringLiteral("import gi")}) != 0)
            GTEST_SKIP() << "python3-gi is not installed";
        DictationRig::SetUp();
        const QString script = dir.filePath(QStringLiteral("host.py"));
        QFile f(script);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(host);
        f.close();
        QObject::connect(&process, &QProcess::readyReadStandardOutput, [this] {
            while (process.canReadLine())
                answers << QJsonDocument::fromJson(process.readLine()).object();
        });
        process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        process.start(python, {script});
        ASSERT_TRUE(process.waitForStarted(5000));
        ASSERT_TRUE(next().contains(u"ready"));
    }
    void TearDown() override
    {
        if (process.state() != QProcess::NotRunning) {
            process.closeWriteChannel();
            if (!process.waitForFinished(3000))
                process.kill();
        }
    }
    QJsonObject next()
    {
        const qsizetype before = answers.size();
        if (!testenv::waitFor([&] { return answers.size() > before; }, 10000))
            return {};
        return answers.last();
    }
    QJsonObject ask(const char* command)
    {
        process.write(QByteArray(command) + '\n');
        return next();
    }
    static QStringList labels(const QJsonObject& answer)
    {
        QStringList out;
        for (const QJsonValue& v : answer.value(u"items").toArray())
            out << v.toObject().value(u"label").toString();
        return out;
    }
};

TEST_F(TrayHost, HostReadsTheCurrentMenuAndActivateOpensIt)
{
    // Debian's xfce4-panel needs an Xfce session (xfconfd, its plugin loader and a window
    // manager for its own window) to show its status tray; this host makes the same D-Bus
    // calls it makes to show an item's menu.
    answer({Step::awaitType("stop"),
            Step::text(R"({"type":"final","text":"Polished.","raw":"polished"})"),
            Step::close(1000)});
    DictationFlow& d = make();
    auto menu = std::make_unique<StatusMenu>(d, made->accountState, made->permissions, &history,
                                             clipboard, frontApp);
    menu->rebuild();
    QSystemTrayIcon tray;
    menu->attachTo(tray);
    tray.show();
    ASSERT_TRUE(next().contains(u"item")) << "the tray icon did not register with the watcher";

    const QString ready = localized("status.ready", StatusMenu::shortcutHint());
    QStringList shown = labels(ask("layout"));
    ASSERT_FALSE(shown.isEmpty());
    EXPECT_EQ(shown.first(), ready);
    EXPECT_TRUE(shown.first().contains(u"Ctrl+Super")) << shown.first().toStdString();
    for (const QString& label : shown)
        for (const QChar glyph : {QChar(0x2303), QChar(0x2318), QChar(0x2325), QChar(0x21E7)})
            EXPECT_FALSE(label.contains(glyph)) << label.toStdString();

    // A change shows without the host asking for an update first.
    d.handle(Action::start(holdBinding(), SessionKind::dictation));
    ASSERT_TRUE(testenv::waitFor(
        [&] { return labels(ask("layout")).value(0) == localized("status.recordingHold"); }, 3000));
    d.handle(Action::stop());
    ASSERT_TRUE(waitForStatus(d, Kind::idle));
    ASSERT_TRUE(testenv::waitFor(
        [&] { return labels(ask("layout")).contains(localized("menu.copyRaw")); }, 3000));
    shown = labels(ask("show")); // as a host that asks first
    EXPECT_EQ(shown.value(0), ready);
    EXPECT_TRUE(shown.contains(localized("menu.copyResult")));
    EXPECT_TRUE(shown.contains(localized("menu.copyRaw")));
    Q_EMIT menu->aboutToHide(); // what the host's AboutToShow opened, it also closes
    testenv::pumpFor(50);

    // The icon follows the panel: a symbolic name that hosts recolour to their text colour, and
    // pixels for hosts without an icon theme. Recording keeps its own red picture.
    struct IconCase
    {
        Kind status;
        bool attention;
        const char* name;
    } iconCases[] = {
        {Kind::idle, false, "ombrix-idle-symbolic"},
        {Kind::idle, true, "ombrix-attention-symbolic"},
        {Kind::processing, false, "ombrix-processing-symbolic"},
        {Kind::error, false, "ombrix-error-symbolic"},
        {Kind::recording, false, ""},
    };
    for (const IconCase& c : iconCases) {
        StatusIcon::show(tray, c.status, c.attention);
        QJsonObject icon;
        EXPECT_TRUE(testenv::waitFor(
            [&] {
                icon = ask("icon");
                return icon.value(u"name").toString() == QLatin1String(c.name);
            },
            3000))
            << c.name << ": " << QJsonDocument(icon).toJson().toStdString();
        const QJsonArray pixmaps = icon.value(u"pixmaps").toArray();
        ASSERT_FALSE(pixmaps.isEmpty()) << c.name;
        for (const QJsonValue& p : pixmaps)
            EXPECT_GT(p.toArray().at(2).toInt(), 0) << c.name; // not a blank
    }

    // A plain click on the icon: the host calls Activate and the menu opens.
    EXPECT_FALSE(menu->isVisible());
    EXPECT_TRUE(ask("activate").contains(u"done"));
    EXPECT_TRUE(testenv::waitFor([&] { return menu->isVisible(); }, 3000));
    menu->hide();
}

TEST_F(TrayHost, TheModeChoiceIsARadioGroupAndTheSwitchesAreCheckItems)
{
    Settings::autoModeEnabled.set(false);
    Settings::manualMode.set(DictationMode::daily);
    DictationFlow& d = make();
    auto menu = std::make_unique<StatusMenu>(d, made->accountState, made->permissions, &history,
                                             clipboard, frontApp);
    menu->rebuild();
    QSystemTrayIcon tray;
    menu->attachTo(tray);
    tray.show();
    ASSERT_TRUE(next().contains(u"item"));

    const auto itemOf = [](const QJsonObject& answer, const QString& label) {
        for (const QJsonValue& v : answer.value(u"items").toArray())
            if (v.toObject().value(u"label").toString() == label)
                return v.toObject();
        return QJsonObject();
    };
    const auto expect = [&](const QJsonObject& answer, const QString& label, const char* toggle,
                            int state) {
        SCOPED_TRACE(label.toStdString());
        const QJsonObject item = itemOf(answer, label);
        ASSERT_FALSE(item.isEmpty()) << "no item so named (indented?)";
        EXPECT_EQ(item.value(u"toggle").toString(), QLatin1String(toggle));
        EXPECT_EQ(item.value(u"state").toInt(), state);
    };
    QJsonObject shown = ask("layout");
    expect(shown, DictationFlow::modeName(DictationMode::dev), "radio", 0);
    expect(shown, DictationFlow::modeName(DictationMode::daily), "radio", 1);
    expect(shown, localized("menu.autoMode"), "checkmark", 0);
    expect(shown, localized("menu.cleanup"), "checkmark", Settings::polishEnabled.get() ? 1 : 0);

    // The other choice, made elsewhere, moves the mark on the next opening.
    Settings::manualMode.set(DictationMode::dev);
    menu->rebuild();
    ASSERT_TRUE(testenv::waitFor(
        [&] {
            shown = ask("layout");
            return itemOf(shown, DictationFlow::modeName(DictationMode::dev))
                       .value(u"state")
                       .toInt() == 1;
        },
        3000));
    expect(shown, DictationFlow::modeName(DictationMode::daily), "radio", 0);
}

} // namespace
