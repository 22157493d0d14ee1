// A project's documentation and source files as the scan reads them: Markdown terms of the top
// README, declarations and identifiers of a Go file.
#include "FuzzSupport.h"

#include "core/vocab/ProjectTermExtraction.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QString contents = QString::fromUtf8(fuzz::bytes(data, size));
    (void)ProjectScan::items(u"README.md", contents);
    (void)ProjectScan::items(u"main.go", contents);
    return 0;
}
