#pragma once
// The overlay as the history controller uses it: the notices and errors it would have shown.
#include "app/dictation/OverlayPort.h"

#include <QList>

class RecordingNotices : public OverlayPort
{
public:
    struct Shown
    {
        QString text;
        bool ok = false;
        double duration = 0; // 0 for an error, whose duration the overlay chooses
        bool error = false;
        bool operator==(const Shown&) const = default;
    };
    QList<Shown> shown;
    int otherCalls = 0; // recording pills: never the history's business

    void show(bool, const QString&, bool) override { ++otherCalls; }
    void setProcessing() override { ++otherCalls; }
    void finish(Outcome) override { ++otherCalls; }
    void setLevel(float) override { ++otherCalls; }
    void showNotice(const QString& text, bool ok, double duration) override
    {
        shown.append({text, ok, duration, false});
    }
    void showError(const QString& text) override { shown.append({text, false, 0, true}); }
};
