#pragma once
// The network port answered from the system's network information.
#include "app/dictation/NetworkPort.h"

// Without a backend the machine counts as online, so a failure is never blamed on a network
// it cannot see.
class NetworkReachability : public NetworkPort
{
public:
    void start() override;
    bool satisfied() const override;
};
