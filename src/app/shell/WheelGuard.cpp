#include "app/shell/WheelGuard.h"

#include <QAbstractSlider>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QEvent>
#include <QPointer>
#include <QScrollBar>
#include <QWidget>

#include <algorithm>
#include <vector>

namespace {

// A control whose value the wheel turns; a scroll bar is what should move instead.
bool turnsOnWheel(const QObject* object)
{
    return qobject_cast<const QComboBox*>(object) ||
           qobject_cast<const QAbstractSpinBox*>(object) ||
           (qobject_cast<const QAbstractSlider*>(object) &&
            !qobject_cast<const QScrollBar*>(object));
}

// Wheel focus would hand the focus to the control under the pointer before any filter sees
// the wheel, and the control would then take it.
void withoutWheelFocus(QWidget* control)
{
    if ((control->focusPolicy() & Qt::WheelFocus) == Qt::WheelFocus)
        control->setFocusPolicy(Qt::StrongFocus);
}

// One filter on the application, so controls a pane adds later (rows of a list) are guarded
// as well as those built with the window.
class Guard : public QObject
{
public:
    static Guard& instance()
    {
        static Guard* guard = new Guard(qApp);
        return *guard;
    }

    void add(QWidget* window)
    {
        std::erase_if(m_windows, [](const QPointer<QWidget>& w) { return w.isNull(); });
        if (std::find(m_windows.begin(), m_windows.end(), window) == m_windows.end())
            m_windows.emplace_back(window);
        for (QWidget* child : window->findChildren<QWidget*>())
            if (turnsOnWheel(child))
                withoutWheelFocus(child);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        const QEvent::Type type = event->type();
        if (type != QEvent::Wheel && type != QEvent::Polish)
            return false;
        if (!turnsOnWheel(watched))
            return false;
        auto* control = static_cast<QWidget*>(watched);
        if (std::find(m_windows.begin(), m_windows.end(), control->window()) == m_windows.end())
            return false;
        if (type == QEvent::Polish) {
            withoutWheelFocus(control);
            return false;
        }
        if (control->hasFocus())
            return false;
        // Ignored and filtered: the control never sees it, and the application hands the
        // event on to the parents, up to the scroll area of the pane.
        event->ignore();
        return true;
    }

private:
    explicit Guard(QObject* parent)
        : QObject(parent)
    {
        qApp->installEventFilter(this);
    }

    std::vector<QPointer<QWidget>> m_windows;
};

} // namespace

namespace WheelGuard {

void install(QWidget* window)
{
    Guard::instance().add(window);
}

} // namespace WheelGuard
