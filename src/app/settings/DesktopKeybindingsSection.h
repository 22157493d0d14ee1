#pragma once
// The Shortcuts pane's section for a GNOME session without a global-shortcut portal: there
// Parlora cannot watch the keyboard, so GNOME's own keybindings run `ombrix --toggle`,
// `--command-toggle` and `--revert-last`. Each is made only when the user asks, with a chord
// proposed here or taken from the pane's capture, and removed with its binding here. The
// section says what cannot work there (hold-to-talk, Escape). GUI thread only.
#include "core/shortcuts/Shortcut.h"

#include <QGroupBox>
#include <QString>

#include <array>
#include <optional>

class DesktopKeybindings;
class KeyCap;
class QLabel;
class QPushButton;
class ShortcutCapture;

class DesktopKeybindingsSection : public QGroupBox
{
    Q_OBJECT
public:
    // One thing a keybinding can ask of the running instance.
    struct Action
    {
        const char* id;       // our entry's id in the desktop's keybindings
        const char* flag;     // the command-line mode it runs
        const char* titleKey; // the row's title
        Shortcut proposal;    // the chord offered before the user picks one
    };
    static const std::array<Action, 3>& actions();

    // `executable`: the absolute path of the program the keybindings run.
    DesktopKeybindingsSection(DesktopKeybindings& keybindings, ShortcutCapture& capture,
                              QString executable, QWidget* parent = nullptr);
    ~DesktopKeybindingsSection() override;

    // Reads our keybindings again (they may have been changed in GNOME's own settings).
    void reload() { sync(); }

    // The command line a keybinding of that flag runs, the path quoted for a shell's parser.
    static QString commandLine(const QString& executable, const char* flag);

private:
    struct Row
    {
        KeyCap* cap = nullptr;
        QPushButton* change = nullptr;
        QPushButton* stop = nullptr;
        QPushButton* create = nullptr;
        QPushButton* remove = nullptr;
        QWidget* message = nullptr;
        QLabel* messageText = nullptr;
        Shortcut chosen;
        std::optional<QString> refusal;
    };

    void sync();
    void create(size_t index);
    void remove(size_t index);
    void startCapture(size_t index);
    void stopCapture();

    DesktopKeybindings& m_keybindings;
    ShortcutCapture& m_capture;
    QString m_executable;
    std::array<Row, 3> m_rows;
    std::optional<size_t> m_capturing;
    QLabel* m_unavailable = nullptr;
};
