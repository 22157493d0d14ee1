#include "app/dictation/HotkeyMonitor.h"

#include "core/shortcuts/KeyNames.h"
#include "platform/SystemClock.h"

HotkeyMonitor::HotkeyMonitor(KeyMonitor& monitor, QList<ShortcutBinding> bindings,
                             std::optional<ShortcutBinding> commandBinding,
                             double maxToggleDuration, QObject* parent)
    : QObject(parent)
    , m_monitor(monitor)
    , m_engine(std::move(bindings), std::move(commandBinding), maxToggleDuration)
{}

HotkeyMonitor::~HotkeyMonitor()
{
    // The handler uses this object: it must have stopped running before anything goes.
    m_monitor.remove(this);
}

bool HotkeyMonitor::start()
{
    return m_monitor.start(this, [this](const KeyMonitor::Event& e) { handle(e); });
}

void HotkeyMonitor::update(QList<ShortcutBinding> bindings,
                           std::optional<ShortcutBinding> commandBinding, double maxToggleDuration)
{
    QMutexLocker locker(&m_lock);
    m_engine.update(std::move(bindings), std::move(commandBinding), maxToggleDuration);
}

void HotkeyMonitor::setSuspended(bool value)
{
    QMutexLocker locker(&m_lock);
    m_suspended = value;
    m_engine.reset();
}

void HotkeyMonitor::reset()
{
    QMutexLocker locker(&m_lock);
    m_engine.reset();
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
        userInput();
        break;
    case Kind::keyDown:
        userInput();
        send(ShortcutEngine::Input::keyDown(e.keyCode, e.isRepeat, e.at));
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
            m_engine.reset();
        }
    }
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
    // Queued on the GUI thread, in event order; dropped if the monitor is gone by then.
    QMetaObject::invokeMethod(
        this,
        [this, a = action] {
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
