#pragma once
// GNOME's custom keybindings, through GSettings: the media-keys plug-in's
// "custom-keybindings" list of paths, each path holding a relocatable
// "custom-keybinding" (name, command, binding). Ours live at
// .../custom-keybindings/ombrix-<id>/; the other entries of the list keep their order.
#include "platform/DesktopKeybindings.h"

class GnomeKeybindings : public DesktopKeybindings
{
public:
    static constexpr const char* listSchema = "org.gnome.settings-daemon.plugins.media-keys";
    static constexpr const char* entrySchema =
        "org.gnome.settings-daemon.plugins.media-keys.custom-keybinding";
    static constexpr const char* listKey = "custom-keybindings";

    // The settings path of our entry of that id.
    static QString pathOf(const QString& id);

    bool available() const override;
    std::optional<Binding> read(const QString& id) const override;
    bool write(const QString& id, const Binding& binding) override;
    bool remove(const QString& id) override;
};
