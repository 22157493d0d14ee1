#pragma once
// Ends the event loop on SIGTERM, SIGINT and SIGHUP, as the session does at logout, so the
// application's own termination (putting back a ducked volume) still runs. The handler only
// writes one byte to a pipe; the event loop reads it.
#include <QObject>

class QSocketNotifier;

class QuitOnSignals : public QObject
{
public:
    explicit QuitOnSignals(QObject* parent = nullptr);
    ~QuitOnSignals() override;

private:
    QSocketNotifier* m_notifier = nullptr;
};
