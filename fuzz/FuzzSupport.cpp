#include "FuzzSupport.h"

#include <QString>
#include <QtGlobal>

#include <cstdio>

namespace {

// Readers log each input they refuse; printing that millions of times would only slow the
// run. A fatal message (a failed assertion) still shows before the process stops.
void quietHandler(QtMsgType type, const QMessageLogContext&, const QString& message)
{
    if (type == QtFatalMsg) {
        std::fprintf(stderr, "%s\n", qUtf8Printable(message));
    }
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    qInstallMessageHandler(quietHandler);
    return 0;
}
