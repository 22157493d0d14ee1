#pragma once
// Lowering the output volume while recording. GUI thread.
class DuckingPort
{
public:
    virtual ~DuckingPort() = default;

    virtual void duck(double ratio) = 0;
    virtual void restore(bool immediate) = 0;
    virtual void recoverIfNeeded() = 0;
};
