#pragma once
// A notice sink that records what the overlay would have shown.
#include "app/NoticeSink.h"

#include <QList>

class RecordingNotices : public NoticeSink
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

    void showNotice(const QString& text, bool ok, double duration) override
    {
        shown.append({text, ok, duration, false});
    }
    void showError(const QString& text) override { shown.append({text, false, 0, true}); }
};
