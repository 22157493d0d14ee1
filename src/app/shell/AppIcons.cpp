#include "app/shell/AppIcons.h"

#include <QGuiApplication>
#include <QStringList>

// The resources of a static library are registered by hand, outside any namespace.
static void initIconResources()
{
    Q_INIT_RESOURCE(icons);
}

namespace AppIcons {

QIcon icon(const char* name)
{
    // Looked up after the desktop's themes: a theme may give the application its own look.
    static const bool searchable = [] {
        initIconResources();
        QIcon::setFallbackSearchPaths(QIcon::fallbackSearchPaths()
                                      << QStringLiteral(":/ombrix-icons"));
        return true;
    }();
    Q_UNUSED(searchable);
    return QIcon::fromTheme(QLatin1String(name));
}

void applyToApplication()
{
    QGuiApplication::setWindowIcon(icon("ombrix"));
    QGuiApplication::setDesktopFileName(QStringLiteral("ombrix"));
}

} // namespace AppIcons
