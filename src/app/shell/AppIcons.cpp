#include "app/shell/AppIcons.h"

#include <QGuiApplication>
#include <QStringList>

// The resources of a static library are registered by hand, outside any namespace.
static void initIconResources()
{
    Q_INIT_RESOURCE(icons);
}

namespace AppIcons {

namespace {

const QString folder = QStringLiteral(":/ombrix-icons");

void registerIcons()
{
    static const bool registered = [] {
        initIconResources();
        // Looked up after the desktop's themes: a theme may give a status its own look.
        QIcon::setFallbackSearchPaths(QIcon::fallbackSearchPaths() << folder);
        return true;
    }();
    Q_UNUSED(registered);
}

} // namespace

QIcon icon(const char* name)
{
    registerIcons();
    return QIcon::fromTheme(QLatin1String(name));
}

void applyToApplication()
{
    registerIcons();
    // The picture itself rather than a theme lookup: a looked-up scalable icon reports no
    // size, and boxes that ask for its natural size (the About box) would show nothing.
    QGuiApplication::setWindowIcon(QIcon(folder + QStringLiteral("/ombrix.svg")));
    QGuiApplication::setDesktopFileName(QStringLiteral("ombrix"));
}

} // namespace AppIcons
