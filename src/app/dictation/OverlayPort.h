#pragma once
// The floating status pill as the dictation flow and the history see it. GUI thread.
#include <QString>

class OverlayPort
{
public:
    enum class Outcome { success, dismissed };

    virtual ~OverlayPort() = default;

    virtual void show(bool timed, const QString& badge, bool command) = 0;
    virtual void setProcessing() = 0;
    virtual void finish(Outcome outcome) = 0;
    virtual void showError(const QString& text) = 0;
    virtual void showNotice(const QString& text, bool ok, double seconds) = 0;
    virtual void setLevel(float level) = 0;
};
