/*
 * Decides from a fixed list whether an application identifier belongs to a terminal. TextInserter
 * asks it about the front application when the focused element's role does not already say so, and
 * picks the paste chord by the answer.
 */
#include "app/dictation/TerminalIdentifiers.h"

#include <QStringList>

namespace TerminalIdentifiers {

bool contains(const QString& identifier)
{
    // Built once, on the first call.
    static const QStringList ids{
        QStringLiteral("org.gnome.Terminal"),
        QStringLiteral("org.gnome.Console"),
        QStringLiteral("org.gnome.Ptyxis"),
        QStringLiteral("gnome-terminal-server"),
        QStringLiteral("org.kde.konsole"),
        QStringLiteral("konsole"),
        QStringLiteral("org.kde.yakuake"),
        QStringLiteral("xterm"),
        QStringLiteral("debian-xterm"),
        QStringLiteral("uxterm"),
        QStringLiteral("debian-uxterm"),
        QStringLiteral("foot"),
        QStringLiteral("footclient"),
        QStringLiteral("org.codeberg.dnkl.foot"),
        QStringLiteral("com.gexperts.Tilix"),
        QStringLiteral("xfce4-terminal"),
        QStringLiteral("org.xfce.terminal"),
        QStringLiteral("mate-terminal"),
        QStringLiteral("lxterminal"),
        QStringLiteral("terminator"),
        QStringLiteral("guake"),
        QStringLiteral("kitty"),
        QStringLiteral("Alacritty"),
        QStringLiteral("org.wezfurlong.wezterm"),
        QStringLiteral("dev.warp.Warp"),
    };
    // The whole identifier must match: "alacritty" finds "Alacritty", but "konsole" would not find
    // "org.kde.konsole", hence an entry for each form.
    return !identifier.isEmpty() && ids.contains(identifier, Qt::CaseInsensitive);
}

} // namespace TerminalIdentifiers
