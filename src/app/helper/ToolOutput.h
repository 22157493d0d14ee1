#pragma once
// Where the helper CLI writes: one line at a time to standard output or standard error.
#include <QString>

#include <functional>

struct ToolOutput
{
    std::function<void(const QString&)> out;
    std::function<void(const QString&)> err;

    // UTF-8 lines on the process's own standard output and error.
    static ToolOutput standard();
};
