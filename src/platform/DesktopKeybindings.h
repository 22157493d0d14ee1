#pragma once
// The desktop's own keybindings that run a command (GNOME's custom keybindings): where the
// session offers no global-shortcut service, a key chord there runs `ombrix --toggle` and
// its kin. Only entries this program made, each under an id of ours, are read, written or
// removed; the user's other keybindings are never touched. GUI thread only.
#include <QString>

#include <optional>

class DesktopKeybindings
{
public:
    struct Binding
    {
        QString name;        // what the desktop's keyboard settings list it as
        QString command;     // the command line it runs
        QString accelerator; // "<Super><Alt>d"
        bool operator==(const Binding&) const = default;
    };

    virtual ~DesktopKeybindings() = default;

    // The desktop can keep such keybindings (its settings schemas are installed).
    virtual bool available() const = 0;
    // Our entry of that id ("toggle", "command-toggle", "revert-last"), when it is listed.
    virtual std::optional<Binding> read(const QString& id) const = 0;
    // Creates or replaces our entry; false when the desktop's settings could not be written.
    virtual bool write(const QString& id, const Binding& binding) = 0;
    // Takes our entry away, with its binding; true when none is left.
    virtual bool remove(const QString& id) = 0;
};
