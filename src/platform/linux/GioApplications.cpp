#include "platform/linux/GioApplications.h"

#include <gio/gdesktopappinfo.h>
#include <gio/gio.h>

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <memory>

namespace GioApplications {

namespace {

struct GObjectUnref
{
    void operator()(gpointer object) const { g_object_unref(object); }
};

QString text(const char* value)
{
    return value ? QString::fromUtf8(value) : QString();
}

// A string of the [Desktop Entry] group for the user's language; GLib frees nothing of it.
QString localised(GDesktopAppInfo* info, const char* key)
{
    gchar* value = g_desktop_app_info_get_locale_string(info, key);
    QString result = text(value);
    g_free(value);
    return result;
}

QString plain(GDesktopAppInfo* info, const char* key)
{
    gchar* value = g_desktop_app_info_get_string(info, key);
    QString result = text(value);
    g_free(value);
    return result;
}

// In the child, before the program starts: a session of its own. The program belongs to the
// user, not to whoever asked for it (the coding agent, whose whole group ends at the
// hand-off's limit or when the application quits). Only async-signal-safe calls here.
void ownSession(gpointer)
{
    setsid();
}

} // namespace

QList<InstalledApp> installed()
{
    QList<InstalledApp> apps;
    GList* all = g_app_info_get_all();
    for (GList* item = all; item; item = item->next) {
        GAppInfo* info = G_APP_INFO(item->data);
        if (!G_IS_DESKTOP_APP_INFO(info) || !g_app_info_should_show(info))
            continue;
        auto* desktop = G_DESKTOP_APP_INFO(info);
        InstalledApp app;
        app.id = text(g_app_info_get_id(info));
        if (app.id.isEmpty())
            continue;
        app.displayName = text(g_app_info_get_name(info));
        QString bare = app.id;
        if (bare.endsWith(u".desktop"))
            bare.chop(8);
        for (const QString& name :
             {bare, app.displayName, plain(desktop, "Name"), localised(desktop, "GenericName")}) {
            if (!name.isEmpty() && !app.names.contains(name))
                app.names << name;
        }
        if (const char* const* keywords = g_desktop_app_info_get_keywords(desktop))
            for (; *keywords; ++keywords)
                app.names << QString::fromUtf8(*keywords);
        apps << app;
    }
    g_list_free_full(all, g_object_unref);
    std::sort(apps.begin(), apps.end(),
              [](const InstalledApp& a, const InstalledApp& b) { return a.id < b.id; });
    return apps;
}

std::optional<QString> launch(const QString& id)
{
    std::unique_ptr<GDesktopAppInfo, GObjectUnref> info(
        g_desktop_app_info_new(id.toUtf8().constData()));
    if (!info)
        return QStringLiteral("no desktop entry %1").arg(id);
    std::unique_ptr<GAppLaunchContext, GObjectUnref> context(g_app_launch_context_new());
    // The program gets none of our standard streams: whoever reads the helper's output (the
    // coding agent) waits for their end, which would then come only when the program quits.
    const int null = open("/dev/null", O_RDWR | O_CLOEXEC);
    GError* error = nullptr;
    const gboolean started = g_desktop_app_info_launch_uris_as_manager_with_fds(
        info.get(), nullptr, context.get(), G_SPAWN_SEARCH_PATH, ownSession, nullptr, nullptr,
        nullptr, null, null, null, &error);
    if (null >= 0)
        close(null);
    if (!started) {
        QString reason = error ? text(error->message) : QStringLiteral("launch failed");
        g_clear_error(&error);
        return reason;
    }
    return std::nullopt;
}

} // namespace GioApplications
