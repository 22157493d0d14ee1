/*
 * Gives a window a Ctrl+W action that closes it; the action is the window's child, so it is
 * destroyed with it.
 */
#include "app/shell/WindowShortcuts.h"

#include <QAction>
#include <QKeySequence>
#include <QWidget>

namespace WindowShortcuts {

void install(QWidget* window)
{
    auto* close = new QAction(window);
    close->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_W));
    close->setShortcutContext(Qt::WindowShortcut);
    QObject::connect(close, &QAction::triggered, window, &QWidget::close);
    window->addAction(close);
}

} // namespace WindowShortcuts
