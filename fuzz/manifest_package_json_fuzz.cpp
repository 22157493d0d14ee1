// A project's "package.json" as the project scan reads it: the package.json reader, and the root
// package name.
#include "FuzzSupport.h"

#include "core/vocab/ProjectDeps.h"
#include "core/vocab/ProjectTermExtraction.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QString contents = QString::fromUtf8(fuzz::bytes(data, size));
    (void)ProjectDeps::names(u"package.json", contents);
    (void)ProjectScan::items(u"package.json", contents);
    return 0;
}
