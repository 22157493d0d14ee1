#pragma once
// A key sender that records every key press it is asked for instead of posting it.
#include "platform/KeySender.h"

#include <QList>

#include <functional>

class RecordingKeySender : public KeySender
{
public:
    struct Press
    {
        quint16 keyCode;
        quint64 flags;
        bool operator==(const Press&) const = default;
    };
    QList<Press> presses;
    std::function<void(const Press&)> onPress; // e.g. a paste that reads a pasteboard

    void sendKey(quint16 keyCode, quint64 flags) override
    {
        presses.append({keyCode, flags});
        if (onPress)
            onPress(presses.last());
    }
};
