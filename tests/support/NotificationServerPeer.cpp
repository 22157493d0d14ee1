/*
 * Runs a notification server as a child process and keeps a record of its doings on the test's
 * side. Commands go down as text lines through command(), and JSON lines come back through read(),
 * which fills the lists and raises the flag and counter that start() and command() wait on. What
 * is on screen is not stored but worked out by onScreen() from m_notified and m_gone, so whatever
 * closes a notification must also reach m_gone. start() has to succeed before invoke() or
 * dismiss() can be confirmed.
 */
#include "NotificationServerPeer.h"

#include "TestEnv.h"

#include <QJsonArray>
#include <QJsonDocument>

namespace {

// Commands on stdin: "invoke <id> <key>" and "dismiss <id>", each confirmed by {"done": ...}.
// Its lines on stdout: "ready" once it owns the name, each Notify ("notify") and each
// CloseNotification ("close").
const char* server = R"(import sys, json
from gi.repository import Gio, GLib
xml = '''<node><interface name="org.freedesktop.Notifications">
<method name="Notify"><arg type="s" direction="in"/><arg type="u" direction="in"/>
<arg type="s" direction="in"/><arg type="s" direction="in"/><arg type="s" direction="in"/>
<arg type="as" direction="in"/><arg type="a{sv}" direction="in"/><arg type="i" direction="in"/>
<arg type="u" direction="out"/></method>
<method name="CloseNotification"><arg type="u" direction="in"/></method>
<method name="GetCapabilities"><arg type="as" direction="out"/></method>
<method name="GetServerInformation"><arg type="s" direction="out"/><arg type="s" direction="out"/>
<arg type="s" direction="out"/><arg type="s" direction="out"/></method>
<signal name="NotificationClosed"><arg type="u"/><arg type="u"/></signal>
<signal name="ActionInvoked"><arg type="u"/><arg type="s"/></signal>
</interface></node>'''
PATH = '/org/freedesktop/Notifications'
IFACE = 'org.freedesktop.Notifications'
bus = Gio.bus_get_sync(Gio.BusType.SESSION, None)
shown = set()
last = [0]
def emit(name, args):
    bus.emit_signal(None, PATH, IFACE, name, args)
def closed(nid, reason):
    if nid in shown:
        shown.discard(nid)
        emit('NotificationClosed', GLib.Variant('(uu)', (nid, reason)))
def call(conn, sender, path, iface, method, params, inv):
    if method == 'Notify':
        app, replaces, icon, summary, body, actions, hints, timeout = params.unpack()
        if replaces in shown:
            nid = replaces
        else:
            last[0] += 1
            nid = last[0]
        shown.add(nid)
        print(json.dumps({'notify': {'id': nid, 'replaces': replaces, 'app': app, 'icon': icon,
                                     'summary': summary, 'body': body, 'actions': actions,
                                     'urgency': hints.get('urgency', -1),
                                     'desktopEntry': hints.get('desktop-entry', ''),
                                     'transient': hints.get('transient', False),
                                     'timeout': timeout}}), flush=True)
        inv.return_value(GLib.Variant('(u)', (nid,)))
    elif method == 'CloseNotification':
        nid = params.unpack()[0]
        print(json.dumps({'close': nid}), flush=True)
        closed(nid, 3)
        inv.return_value(None)
    elif method == 'GetCapabilities':
        inv.return_value(GLib.Variant('(as)', (['actions', 'body', 'body-markup'],)))
    else:
        inv.return_value(GLib.Variant('(ssss)', ('test-notifications', 'test', '1', '1.2')))
node = Gio.DBusNodeInfo.new_for_xml(xml)
bus.register_object(PATH, node.interfaces[0], call, None, None)
def owned(*_):
    print(json.dumps({'ready': True}), flush=True)
Gio.bus_own_name_on_connection(bus, IFACE, 0, owned, None)
def command(source, condition):
    line = sys.stdin.readline().strip()
    if not line:
        loop.quit()
        return False
    words = line.split(' ')
    nid = int(words[1])
    if words[0] == 'invoke':
        emit('ActionInvoked', GLib.Variant('(us)', (nid, words[2])))
        closed(nid, 2)
    elif words[0] == 'dismiss':
        closed(nid, 2)
    bus.flush_sync(None)
    print(json.dumps({'done': line}), flush=True)
    return True
GLib.io_add_watch(sys.stdin, GLib.IO_IN | GLib.IO_HUP, command)
loop = GLib.MainLoop()
loop.run()
)";

} // namespace

NotificationServerPeer::NotificationServerPeer() = default;

NotificationServerPeer::~NotificationServerPeer() = default;

std::optional<QString> NotificationServerPeer::missing()
{
    return PythonPeer::missing();
}

bool NotificationServerPeer::start()
{
    // The wait is skipped when the process did not start. A started process is not enough: until
    // "ready" arrives the bus name has no owner, and a Notify sent by the code under test could
    // miss this server.
    return m_peer.start(QStringLiteral("notifications.py"), server,
                        [this](const QJsonObject& line) { read(line); }) &&
           testenv::waitFor([&] { return m_ready; }, 10000);
}

// Takes one line of the server's output. A line that is not a JSON object arrives here empty and
// changes nothing.
void NotificationServerPeer::read(const QJsonObject& line)
{
    if (line.contains(u"ready"))
        m_ready = true;
    if (line.contains(u"done"))
        ++m_done;
    if (line.contains(u"close")) {
        // Ids are unsigned 32-bit, so they are read as 64-bit integers first; toInt() would give 0
        // for an id such as 3000000000.
        m_closeCalls << uint(line.value(u"close").toInteger());
        // The server reports every CloseNotification, even for an id it is not showing, so m_gone
        // can hold unknown ids and the same id twice.
        m_gone << m_closeCalls.last();
    }
    if (line.contains(u"notify")) {
        const QJsonObject n = line.value(u"notify").toObject();
        QStringList actions;
        for (const QJsonValue& a : n.value(u"actions").toArray())
            actions << a.toString();
        // The script already sends -1 for a missing urgency hint; the default of toInt(-1) gives
        // the same result for a value that is not an integer.
        m_notified << Notify{.id = uint(n.value(u"id").toInteger()),
                             .replaces = uint(n.value(u"replaces").toInteger()),
                             .appName = n.value(u"app").toString(),
                             .icon = n.value(u"icon").toString(),
                             .summary = n.value(u"summary").toString(),
                             .body = n.value(u"body").toString(),
                             .actions = actions,
                             .urgency = n.value(u"urgency").toInt(-1),
                             .desktopEntry = n.value(u"desktopEntry").toString(),
                             .transient = n.value(u"transient").toBool(),
                             .timeoutMs = n.value(u"timeout").toInt()};
        // An id that is shown is no longer gone. After dismiss(1) with nothing on screen, m_gone
        // holds 1, and the first Notify then gets id 1; without this line onScreen() would leave
        // it out. removeAll is needed because the id may be listed more than once.
        m_gone.removeAll(m_notified.last().id);
    }
}

QList<NotificationServerPeer::Notify> NotificationServerPeer::onScreen() const
{
    // The latest Notify of each id, unless that id was closed since.
    QList<Notify> out;
    // A replacement drops the earlier entry and goes to the end: for Notifies with ids 1, 2, 1 the
    // list grows as [1], [1, 2], [2, 1], the last being the newer content of 1.
    for (const Notify& n : m_notified) {
        out.erase(
            std::remove_if(out.begin(), out.end(), [&](const Notify& o) { return o.id == n.id; }),
            out.end());
        out << n;
    }
    // Filtering once at the end is enough, because read() takes an id out of m_gone when it is
    // shown again. With 2 in m_gone, [2, 1] becomes [1].
    out.erase(std::remove_if(out.begin(), out.end(),
                             [&](const Notify& o) { return m_gone.contains(o.id); }),
              out.end());
    return out;
}

bool NotificationServerPeer::command(const QByteArray& line)
{
    // Taken before the write, so that a confirmation counted afterwards ends the wait: from 2, it
    // ends at 3. The server confirms only after flushing its bus connection, so true means the
    // signals have been sent, not that the listener has handled them.
    const int before = m_done;
    m_peer.write(line);
    return testenv::waitFor([&] { return m_done > before; }, 10000);
}

bool NotificationServerPeer::invoke(uint id, const QString& key)
{
    // The server splits the line at single spaces and takes the third word as the key, so a key
    // must contain neither a space nor a line break.
    if (!command("invoke " + QByteArray::number(id) + ' ' + key.toUtf8()))
        return false;
    // The server prints no "close" line for a closing it was commanded to do, so it is noted here.
    // That keeps closeCalls() to the calls made over the bus. Without a confirmation the record
    // stays as it was.
    m_gone << id;
    return true;
}

// Works like invoke() but without the ActionInvoked signal. An id that is not on screen is
// confirmed too, so the result is true although no NotificationClosed was sent.
bool NotificationServerPeer::dismiss(uint id)
{
    if (!command("dismiss " + QByteArray::number(id)))
        return false;
    m_gone << id;
    return true;
}
