/*
 * Turns raw key and mouse events into engine inputs, and the engine's answers into queued calls on
 * the GUI thread. An event enters at handle and reaches the engine through send; an answer leaves
 * through post, which first refreshes the keys declared to the monitor. Ticks and outside toggles
 * join the same path. Neither the owner's callbacks nor the monitor are called with m_lock held.
 */
#include "app/dictation/HotkeyMonitor.h"

#include "core/shortcuts/KeyNames.h"
#include "platform/SystemClock.h"

HotkeyMonitor::HotkeyMonitor(KeyMonitor& monitor, QList<ShortcutBinding> bindings,
                             std::optional<ShortcutBinding> commandBinding,
                             double maxToggleDuration, QObject* parent)
    : QObject(parent)
    , m_monitor(monitor)
    , m_engine(bindings, commandBinding, maxToggleDuration)
    , m_shortcuts(shortcutsOf(bindings, commandBinding))
{}

HotkeyMonitor::~HotkeyMonitor()
{
    // The handler uses this object: it must have stopped running before anything goes.
    m_monitor.remove(this);
}

QList<Shortcut> HotkeyMonitor::shortcutsOf(const QList<ShortcutBinding>& bindings,
                                           const std::optional<ShortcutBinding>& command)
{
    // The first occurrence keeps its place: bindings on A, B and A with a command on B give A, B.
    // Unchanged bindings thus yield an equal list, which declare can recognise.
    QList<Shortcut> out;
    for (const ShortcutBinding& b : bindings)
        if (!out.contains(b.shortcut))
            out.append(b.shortcut);
    if (command && !out.contains(command->shortcut))
        out.append(command->shortcut);
    return out;
}

bool HotkeyMonitor::start()
{
    const bool running = m_monitor.start(this, [this](const KeyMonitor::Event& e) { handle(e); });
    if (running)
        declare();
    return running;
}

void HotkeyMonitor::declare()
{
    // Held until the monitor has been told. Otherwise one thread could work out wants with Escape,
    // another newer wants without it, and the older ones could arrive last and stay. Taken before
    // m_lock, never after it.
    QMutexLocker order(&m_declaring);
    KeyMonitor::Wants wants;
    {
        QMutexLocker locker(&m_lock);
        if (!m_suspended) {
            wants.shortcuts = m_shortcuts;
            if (m_engine.isRecording())
                wants.meanwhile = {Shortcut(KeyNames::escape, {})};
        }
        // m_declared starts empty and so differs from any wants: the first call gets through even
        // with nothing to watch.
        if (m_declared == wants)
            return;
        m_declared = wants;
    }
    m_monitor.declare(this, std::move(wants));
}

void HotkeyMonitor::update(QList<ShortcutBinding> bindings,
                           std::optional<ShortcutBinding> commandBinding, double maxToggleDuration)
{
    {
        QMutexLocker locker(&m_lock);
        // Must come before the engine's update, which moves the bindings away.
        m_shortcuts = shortcutsOf(bindings, commandBinding);
        m_engine.update(std::move(bindings), std::move(commandBinding), maxToggleDuration);
    }
    declare();
}

void HotkeyMonitor::setSuspended(bool value)
{
    {
        QMutexLocker locker(&m_lock);
        m_suspended = value;
        // Runs on suspending and on resuming alike, so a shortcut held across either change does
        // not carry over.
        m_engine.reset();
    }
    declare();
}

void HotkeyMonitor::reset()
{
    {
        QMutexLocker locker(&m_lock);
        m_engine.reset();
    }
    // The reset may have ended a recording, and Escape is then no longer wanted.
    declare();
}

void HotkeyMonitor::tick()
{
    send(ShortcutEngine::Input::tick(systemUptime()));
}

void HotkeyMonitor::handle(const KeyMonitor::Event& e)
{
    using Kind = KeyMonitor::Event::Kind;
    switch (e.kind) {
    case Kind::leftMouseDown:
        // Queued before the engine sees the key, so for one press onUserInput runs ahead of
        // onAction.
        userInput();
        break;
    case Kind::keyDown:
        userInput();
        send(ShortcutEngine::Input::keyDown(e.keyCode, e.isRepeat, e.at));
        // Queued after send, so an action this press causes reaches the owner before onEscape
        // does.
        if (e.keyCode == KeyNames::escape && !e.isRepeat)
            QMetaObject::invokeMethod(
                this,
                [this] {
                    if (onEscape)
                        onEscape();
                },
                Qt::QueuedConnection);
        break;
    case Kind::keyUp:
        send(ShortcutEngine::Input::keyUp(e.keyCode, e.at));
        break;
    case Kind::modifiers:
        send(ShortcutEngine::Input::modifiersChanged(e.modifiers, e.at));
        break;
    }
}

void HotkeyMonitor::send(const ShortcutEngine::Input& input)
{
    std::optional<ShortcutEngine::Action> answer;
    {
        QMutexLocker locker(&m_lock);
        // The engine sees every input, suspended or not, so its modifier tracking stays true
        // to the keyboard.
        answer = m_engine.handle(input);
        if (m_suspended) {
            answer.reset();
            // This input may have started a recording whose action was just dropped; without the
            // reset the engine would go on counting it as running.
            m_engine.reset();
        }
    }
    // Only after m_lock is released: post calls declare, which takes it again, and a QMutex is not
    // recursive.
    if (answer)
        post(*answer);
}

void HotkeyMonitor::toggle(const ShortcutBinding& binding, SessionKind kind)
{
    std::optional<ShortcutEngine::Action> answer;
    {
        QMutexLocker locker(&m_lock);
        if (m_suspended)
            return;
        answer = m_engine.toggle(binding, kind, systemUptime());
    }
    post(*answer);
}

void HotkeyMonitor::post(const ShortcutEngine::Action& action)
{
    declare(); // a recording began or ended: Escape is wanted or no more
    // Queued on the GUI thread, in event order; dropped if the monitor is gone by then.
    QMetaObject::invokeMethod(
        this,
        [this, a = action] {
            // Looked up when the call runs, not when it was queued; an unset callback is skipped.
            if (onAction)
                onAction(a);
        },
        Qt::QueuedConnection);
}

void HotkeyMonitor::userInput()
{
    QMetaObject::invokeMethod(
        this,
        [this] {
            if (onUserInput)
                onUserInput();
        },
        Qt::QueuedConnection);
}
