#pragma once
// Watches the whole session's keyboard and drives the shortcut engine with it: each answer
// (start, stop, cancel) reaches `onAction` on the GUI thread, and every key press or left
// click reaches `onUserInput` there. Events this process posts itself are never seen (the
// key layer drops them). The engine is touched only under `m_lock`, from the monitor's thread
// for events and from the GUI thread for ticks, edits, suspension and resets.
#include "app/dictation/ShortcutPort.h"
#include "core/shortcuts/ShortcutEngine.h"
#include "platform/KeyMonitor.h"

#include <QMutex>
#include <QObject>

#include <functional>

class HotkeyMonitor : public QObject, public ShortcutPort
{
public:
    HotkeyMonitor(KeyMonitor& monitor, QList<ShortcutBinding> bindings,
                  std::optional<ShortcutBinding> commandBinding, double maxToggleDuration,
                  QObject* parent = nullptr);
    // Removes its handler from the key monitor, waiting for a call under way.
    ~HotkeyMonitor() override;

    // Set at launch on the GUI thread; called there.
    std::function<void(const ShortcutEngine::Action&)> onAction;
    std::function<void()> onUserInput;
    // Escape pressed (not repeated), whatever the engine made of it: lets the owner give up
    // waiting for a result, which the engine no longer tracks after a stop.
    std::function<void()> onEscape;

    // True when the session's keyboard is watched (already or now); false without access
    // (no X display, no XInput2, a Wayland session), for the caller to retry. Called again,
    // it adds no second handler.
    bool start();
    void update(QList<ShortcutBinding> bindings, std::optional<ShortcutBinding> commandBinding,
                double maxToggleDuration);
    // While suspended (a shortcut is being recorded) no answer leaves the engine.
    void setSuspended(bool suspended);
    void reset() override;
    void tick() override;
    // A toggle handed over from outside the keyboard watch (`ombrix --toggle`): stops the
    // recording under way, else starts one of `kind` with `binding` (a toggle binding, so
    // the toggle limit holds). Answers reach `onAction` as the keyboard's do; none while
    // suspended.
    void toggle(const ShortcutBinding& binding, SessionKind kind);
    bool isRunning() const { return m_monitor.isRunning(); }

private:
    // One event as the monitor's thread delivers it.
    void handle(const KeyMonitor::Event& event);
    void send(const ShortcutEngine::Input& input);
    void post(const ShortcutEngine::Action& action);
    void userInput();
    // Tells the monitor which shortcuts to watch: every binding's, none while suspended, and
    // Escape only while a recording runs. Called without m_lock.
    void declare();

    static QList<Shortcut> shortcutsOf(const QList<ShortcutBinding>& bindings,
                                       const std::optional<ShortcutBinding>& command);

    KeyMonitor& m_monitor;
    QMutex m_lock; // guards m_engine, m_suspended, m_shortcuts and m_declared
    ShortcutEngine m_engine;
    bool m_suspended = false;
    QList<Shortcut> m_shortcuts; // of the bindings
    std::optional<KeyMonitor::Wants> m_declared;
    QMutex m_declaring; // keeps declarations in the order of the states they describe
};
