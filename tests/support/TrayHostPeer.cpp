/*
 * Runs a Python program that plays the tray's watcher and panel on the session bus, and hands its
 * JSON lines to the test as answers. The handler given in start() appends them to m_answers, which
 * is never emptied, while the waits here turn the event loop. The order of calls is start(),
 * waitForItem(), then ask() or click(): the program sends each command to the item registered
 * last, so there must be one. Both write a command and take the line that follows through next();
 * labels() and enabled() only read an answer already received.
 */
#include "TrayHostPeer.h"

#include "TestEnv.h"

#include <QJsonArray>
#include <QJsonDocument>

namespace {

// Commands on stdin: "layout", "show" (AboutToShow, then GetLayout), "click <label>" (the
// top-level item of that label clicked), "icon" (IconName, and each IconPixmap's width, height
// and count of pixels that are not transparent) and "activate"; answers one JSON line each. Its
// first lines say it owns the name ("ready") and each item that registers ("item").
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
        if line.startswith('click '):
            wanted = [c[0] for c in layout[2] if c[1].get('label') == line[6:]]
            if not wanted:
                print(json.dumps({'error': 'no such item'}), flush=True)
                return True
            sync(service, menu, 'com.canonical.dbusmenu', 'Event',
                 GLib.Variant('(isvu)', (wanted[0], 'clicked', GLib.Variant('i', 0), 0)), None)
            print(json.dumps({'done': True}), flush=True)
            return True
        print(json.dumps({'items': labels(layout)}), flush=True)
    except GLib.Error as e:
        print(json.dumps({'error': e.message}), flush=True)
    return True
GLib.io_add_watch(sys.stdin, GLib.IO_IN | GLib.IO_HUP, command)
loop = GLib.MainLoop()
loop.run()
)";

} // namespace

TrayHostPeer::TrayHostPeer() = default;

TrayHostPeer::~TrayHostPeer() = default;

std::optional<QString> TrayHostPeer::missing()
{
    return PythonPeer::missing();
}

// True when the program started and its "ready" line came within ten seconds. The handler keeps
// `this`, so the object must stay at the same address while the host runs.
bool TrayHostPeer::start()
{
    if (!m_peer.start(QStringLiteral("host.py"), host,
                      [this](const QJsonObject& line) { m_answers << line; }))
        return false;
    // An application waiting for a watcher registers its item the moment the name is owned:
    // that line may come before "ready".
    return testenv::waitFor(
        [&] {
            // The whole list is searched, not just its last entry: "item" then "ready" ends the
            // wait just as "ready" alone does.
            return std::any_of(m_answers.begin(), m_answers.end(),
                               [](const QJsonObject& a) { return a.contains(u"ready"); });
        },
        10000);
}

// Returns at once when an item registered earlier, even during start(), because its line is still
// in m_answers. So it tells that some item has registered so far, not that a new one did after the
// call.
bool TrayHostPeer::waitForItem()
{
    return testenv::waitFor(
        [&] {
            return std::any_of(m_answers.begin(), m_answers.end(),
                               [](const QJsonObject& a) { return a.contains(u"item"); });
        },
        10000);
}

// Call it straight after writing a command: only a line added after this call begins counts as the
// answer. A time-out gives an empty object, which has no "done" and no "items", so click() then
// answers false and labels() an empty list.
QJsonObject TrayHostPeer::next()
{
    // The lines already kept, such as "ready" and "item", must not pass for the answer: with two
    // of them here, the wait ends when the third arrives, and that one is returned.
    const qsizetype before = m_answers.size();
    if (!testenv::waitFor([&] { return m_answers.size() > before; }, 10000))
        return {};
    return m_answers.last();
}

// The host compares the word with "icon", "activate", "show" and "click "; anything else, "layout"
// included, is answered with the menu's layout. A D-Bus call that fails comes back as an object
// with "error" in place of the usual keys.
QJsonObject TrayHostPeer::ask(const char* command)
{
    m_peer.write(QByteArray(command));
    return next();
}

bool TrayHostPeer::click(const QString& label)
{
    // The host cuts off the first six characters, "click ", and compares the rest with the labels
    // exactly, so "click Quit" looks for "Quit". It strips the line first, so a label that ends in
    // a space finds nothing.
    m_peer.write("click " + label.toUtf8());
    return next().contains(u"done");
}

// Keeps the menu's order. Entries of a submenu sit under their parent's "children" and are not
// listed, and an answer without "items" gives an empty list.
QStringList TrayHostPeer::labels(const QJsonObject& answer)
{
    QStringList out;
    for (const QJsonValue& v : answer.value(u"items").toArray())
        out << v.toObject().value(u"label").toString();
    return out;
}

// The first top-level item with the label decides when two share it. An absent item gives nullopt
// and a disabled one false, so test for a value before reading it; an item without an "enabled"
// key counts as enabled.
std::optional<bool> TrayHostPeer::enabled(const QJsonObject& answer, const QString& label)
{
    for (const QJsonValue& v : answer.value(u"items").toArray())
        if (v.toObject().value(u"label").toString() == label)
            return v.toObject().value(u"enabled").toBool(true);
    return std::nullopt;
}
