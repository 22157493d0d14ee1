#pragma once
// Counts the key releases our own widgets have been handed. With accessibility on, Qt's
// bridge holds each key event back until the accessibility registry has answered, then
// hands on a copy; a copy whose widget is gone by then is never freed (the sanitizer reports
// it at exit). A test that types into a window and then destroys it waits for the releases
// first.
#include <QCoreApplication>
#include <QEvent>
#include <QObject>
#include <QWidget>

class DeliveredKeys : public QObject
{
public:
    DeliveredKeys() { QCoreApplication::instance()->installEventFilter(this); }
    int releases() const { return m_releases; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::KeyRelease && watched->isWidgetType())
            ++m_releases;
        return false;
    }

private:
    int m_releases = 0;
};
