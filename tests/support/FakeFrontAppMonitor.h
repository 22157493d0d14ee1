#pragma once
// A front-application monitor played by the test: whatever it holds is in front.
#include "platform/FrontApp.h"

class FakeFrontAppMonitor : public FrontAppMonitor
{
public:
    std::optional<RunningApp> front;
    std::optional<RunningApp> frontmostApplication() override { return front; }
};
