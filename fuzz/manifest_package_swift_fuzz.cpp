// A project's "Package.swift" as the project scan reads it: the Package.swift reader, and the code
// items it also gives.
#include "FuzzSupport.h"

#include "core/vocab/ProjectDeps.h"
#include "core/vocab/ProjectTermExtraction.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QString contents = QString::fromUtf8(fuzz::bytes(data, size));
    (void)ProjectDeps::names(u"Package.swift", contents);
    (void)ProjectScan::items(u"Package.swift", contents);
    return 0;
}
