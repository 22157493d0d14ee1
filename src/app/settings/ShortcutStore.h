#pragma once
// The Shortcuts pane's model: the dictation bindings, the command binding and the toggle
// limit, read from the settings at creation and again whenever the settings window opens or
// is activated; each save writes back the ones the pane changed and hands all three to the
// running shortcut engine (onChange), as does a reload that found an outside edit. It also captures
// a new shortcut from the keyboard while one of the application's windows is in front: every key
// event is taken from the window meanwhile, and the global shortcuts rest (onRecordingChange).
//
// A capture takes the first key pressed, with the modifiers held (side-less), or, when only
// modifier keys were pressed, the largest set of them held, with its sides, once the last is
// released. Escape alone cancels. A shortcut already bound is refused; nothing else is.
// GUI thread only.
#include "core/shortcuts/ShortcutBinding.h"

#include <QJsonValue>
#include <QList>
#include <QObject>
#include <QString>

#include <functional>
#include <map>
#include <optional>

class Announcer;
class ShortcutCapture;

class ShortcutStore : public QObject
{
    Q_OBJECT
public:
    using Change = std::function<void(const QList<ShortcutBinding>& bindings,
                                      const std::optional<ShortcutBinding>& commandBinding,
                                      double maxToggleSeconds)>;

    // Reads the three settings; saves nothing and leaves the Fn warning off. Captures go
    // through the application's one capture.
    ShortcutStore(Announcer& announcer, ShortcutCapture& capture, QObject* parent = nullptr);
    ~ShortcutStore() override;

    const QList<ShortcutBinding>& bindings() const { return m_bindings; }
    const std::optional<ShortcutBinding>& commandBinding() const { return m_commandBinding; }
    double maxToggleSeconds() const { return m_maxToggleSeconds; }
    bool recording() const { return m_recording; }
    // Whether the last capture started was for the command shortcut; kept after it ends.
    bool recordingCommand() const { return m_recordingCommand; }
    // The refusal of the last capture, until the next capture starts or a reset.
    const std::optional<QString>& message() const { return m_message; }
    bool fnWarning() const { return m_fnWarning; }
    // The shortcuts the desktop would not take as global shortcuts (a Wayland session's
    // portal): they never fire. Empty where every key is seen.
    const QList<Shortcut>& refused() const { return m_refused; }
    void setRefused(QList<Shortcut> refused);
    // The application's one capture, which this store's captures go through.
    ShortcutCapture& capture() const { return m_capture; }

    // Replaces the command binding without saving; call save() after.
    void setCommandBinding(std::optional<ShortcutBinding> binding);
    // Saves at once.
    void setMaxToggleSeconds(double seconds);

    // After every save, once the three settings are written.
    Change onChange;
    // True when a capture starts, false when it ends.
    std::function<void(bool)> onRecordingChange;

    // A capture of a new dictation shortcut, or of the command shortcut; nothing while one
    // runs, here or elsewhere in the application.
    void startRecording(bool command);
    // Ends a running capture without taking anything.
    void stopRecording();
    // The mode of the dictation binding with that id, saved; nothing for an unknown id.
    void setMode(const QUuid& id, TriggerMode mode);
    // Removes the dictation bindings with that id and saves, matched or not.
    void remove(const QUuid& id);
    void resetCommand();
    // The default dictation bindings and the default limit; the command binding stays.
    void resetDefaults();
    // Writes the settings the store's edits changed since the last save (only those: one
    // edited outside meanwhile keeps its value and is read back), then hands all three on.
    void save();
    // Reads the three settings again, for edits made outside; when one differs, hands all
    // three on as a save does. When the settings window opens or is activated.
    void reload();
    // Re-reads whether the Fn warning is due (the system may have changed).
    void updateFnWarning();

Q_SIGNALS:
    void changed();

private:
    enum Key { bindingsKey = 1, commandKey = 2, limitKey = 4 };
    static std::optional<QJsonValue> stored(Key key);
    // Reads the given settings into the store when their stored values changed since last
    // seen; true when one of them differed.
    bool readBack(int keys);
    void keyPressed(quint16 keyCode, ModifierKeys modifiers, bool isRepeat);
    void add(const Shortcut& shortcut);

    Announcer& m_announcer;
    ShortcutCapture& m_capture;
    QList<ShortcutBinding> m_bindings;
    std::optional<ShortcutBinding> m_commandBinding;
    double m_maxToggleSeconds;
    bool m_recording = false;
    bool m_recordingCommand = false;
    std::optional<QString> m_message;
    bool m_fnWarning = false;
    QList<Shortcut> m_refused;
    int m_edited = 0;                                // the Keys changed since the last save
    std::map<Key, std::optional<QJsonValue>> m_seen; // each key as last read or written
};
