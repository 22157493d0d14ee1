#include "app/shell/AccessibleWindows.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QString>
#include <QWidget>

namespace {

QAccessibleInterface* windowInterface(const QString& className, QObject* object)
{
    // Only the plain widget itself: its subclasses have interfaces of their own, and the
    // factory is asked once per class of an object's hierarchy.
    if (className != u"QWidget" || !object || !object->isWidgetType() ||
        object->metaObject() != &QWidget::staticMetaObject)
        return nullptr;
    auto* widget = static_cast<QWidget*>(object);
    switch (widget->windowType()) {
    case Qt::Window:
        return new QAccessibleWidget(widget, QAccessible::Window);
    case Qt::Dialog:
        return new QAccessibleWidget(widget, QAccessible::Dialog);
    default:
        return nullptr;
    }
}

} // namespace

namespace AccessibleWindows {

void install()
{
    static const bool installed = [] {
        QAccessible::installFactory(windowInterface);
        return true;
    }();
    Q_UNUSED(installed);
}

} // namespace AccessibleWindows
