#pragma once
// Where the history controller shows its transient notices: the recording overlay's pill.
// The overlay implements it; tests record what would have been shown.
#include <QString>

class NoticeSink
{
public:
    virtual ~NoticeSink() = default;

    // A transient notice with a success (ok) or failure look, for `duration` seconds.
    virtual void showNotice(const QString& text, bool ok, double duration) = 0;
    // An error notice, shown as long as its length asks for.
    virtual void showError(const QString& text) = 0;
};
