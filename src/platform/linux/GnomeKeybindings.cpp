/*
 * Reads, writes and removes a desktop key binding kept in GSettings. A binding lives in two
 * places: its path in the shared list, and its three strings in the relocatable entry at that
 * path. read() goes by the list, write() fills the entry and then lists it, and remove() undoes
 * both. Each checks available() first, because GLib aborts the process when asked for a schema
 * that is not installed.
 */
#include "platform/linux/GnomeKeybindings.h"

#include "core/common/Log.h"

#include <gio/gio.h>

#include <memory>

namespace {

struct Unref
{
    void operator()(gpointer object) const { g_object_unref(object); }
};
using Settings = std::unique_ptr<GSettings, Unref>;

bool installed(const char* schema)
{
    GSettingsSchemaSource* source = g_settings_schema_source_get_default();
    if (!source)
        return false;
    // TRUE searches the parent sources as well, so a schema installed in any of the chained
    // folders counts.
    GSettingsSchema* found = g_settings_schema_source_lookup(source, schema, TRUE);
    if (!found)
        return false;
    g_settings_schema_unref(found);
    return true;
}

QStringList readList(GSettings* settings)
{
    QStringList list;
    gchar** paths = g_settings_get_strv(settings, GnomeKeybindings::listKey);
    for (gchar** p = paths; p && *p; ++p)
        list << QString::fromUtf8(*p);
    g_strfreev(paths);
    return list;
}

bool writeList(GSettings* settings, const QStringList& list)
{
    // GLib wants a null-terminated array of C strings. The byte arrays own the UTF-8 the pointers
    // refer to, so they have to live until the call returns. An empty list is sent as the lone
    // null pointer.
    std::vector<QByteArray> bytes;
    std::vector<const gchar*> pointers;
    for (const QString& path : list)
        bytes.push_back(path.toUtf8());
    for (const QByteArray& b : bytes)
        pointers.push_back(b.constData());
    pointers.push_back(nullptr);
    return g_settings_set_strv(settings, GnomeKeybindings::listKey, pointers.data());
}

QString text(GSettings* settings, const char* key)
{
    gchar* value = g_settings_get_string(settings, key);
    QString out = QString::fromUtf8(value);
    g_free(value);
    return out;
}

Settings entryAt(const QString& path)
{
    return Settings(
        g_settings_new_with_path(GnomeKeybindings::entrySchema, path.toUtf8().constData()));
}

} // namespace

QString GnomeKeybindings::pathOf(const QString& id)
{
    // GSettings paths must begin and end with a slash. The id "mic" gives
    // ".../custom-keybindings/ombrix-mic/".
    return QStringLiteral(
               "/org/gnome/settings-daemon/plugins/media-keys/custom-keybindings/ombrix-%1/")
        .arg(id);
}

bool GnomeKeybindings::available() const
{
    return installed(listSchema) && installed(entrySchema);
}

std::optional<DesktopKeybindings::Binding> GnomeKeybindings::read(const QString& id) const
{
    if (!available())
        return std::nullopt;
    const Settings list(g_settings_new(listSchema));
    // The list alone decides whether a binding exists: strings left at an unlisted path count as
    // none.
    if (!readList(list.get()).contains(pathOf(id)))
        return std::nullopt;
    const Settings entry = entryAt(pathOf(id));
    return Binding{text(entry.get(), "name"), text(entry.get(), "command"),
                   text(entry.get(), "binding")};
}

bool GnomeKeybindings::write(const QString& id, const Binding& binding)
{
    if (!available())
        return false;
    const QString path = pathOf(id);
    const Settings entry = entryAt(path);
    // The entry first, so the plug-in never sees our path listed without its keys.
    bool ok =
        g_settings_set_string(entry.get(), "name", binding.name.toUtf8().constData()) &&
        g_settings_set_string(entry.get(), "command", binding.command.toUtf8().constData()) &&
        g_settings_set_string(entry.get(), "binding", binding.accelerator.toUtf8().constData());
    const Settings list(g_settings_new(listSchema));
    QStringList paths = readList(list.get());
    // A path already listed is left where it is, so rewriting a binding changes its strings
    // without duplicating or moving it. If a string could not be set, the list is not touched.
    if (ok && !paths.contains(path)) {
        paths << path;
        ok = writeList(list.get(), paths);
    }
    // Written through before the answer: the desktop's settings and a reader see it now.
    g_settings_sync();
    if (!ok)
        qCWarning(logApp) << "GNOME 키 바인딩을 쓰지 못했습니다:" << id;
    return ok;
}

bool GnomeKeybindings::remove(const QString& id)
{
    if (!available())
        return false;
    const QString path = pathOf(id);
    const Settings list(g_settings_new(listSchema));
    QStringList paths = readList(list.get());
    bool ok = true;
    // A binding that was not listed is no failure: ok stays true and the list is not rewritten.
    if (paths.removeAll(path) > 0)
        ok = writeList(list.get(), paths);
    const Settings entry = entryAt(path);
    // The list is written before the strings are reset, the reverse of write(). Only the list
    // write decides the returned value.
    for (const char* key : {"name", "command", "binding"})
        g_settings_reset(entry.get(), key);
    g_settings_sync();
    return ok;
}
