/*
 * Answers whether an application identifier belongs to a fixed list of terminal emulators,
 * ignoring letter case.
 */
#include "app/TerminalIdentifiers.h"

#include <QStringList>

namespace TerminalIdentifiers {

bool contains(const QString& identifier)
{
    static const QStringList ids{
        QStringLiteral("org.gnome.Terminal"),
        QStringLiteral("org.gnome.Console"),
        QStringLiteral("gnome-terminal-server"),
        QStringLiteral("org.kde.konsole"),
        QStringLiteral("konsole"),
        QStringLiteral("xterm"),
        QStringLiteral("debian-xterm"),
        QStringLiteral("uxterm"),
        QStringLiteral("foot"),
        QStringLiteral("org.codeberg.dnkl.foot"),
        QStringLiteral("com.gexperts.Tilix"),
        QStringLiteral("xfce4-terminal"),
        QStringLiteral("org.xfce.terminal"),
        QStringLiteral("kitty"),
        QStringLiteral("Alacritty"),
    };
    // The whole string has to match: "KONSOLE" is found, "konsole-2" is not, and an empty
    // identifier answers false before the list is searched.
    return !identifier.isEmpty() && ids.contains(identifier, Qt::CaseInsensitive);
}

} // namespace TerminalIdentifiers
