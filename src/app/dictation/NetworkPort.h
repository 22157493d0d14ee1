#pragma once
// Whether the machine has a network path at all; tells offline from unreachable. GUI thread.
class NetworkPort
{
public:
    virtual ~NetworkPort() = default;

    virtual void start() = 0;
    virtual bool satisfied() const = 0;
};
