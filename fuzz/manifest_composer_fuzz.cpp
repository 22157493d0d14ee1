// A project's "composer.json" as the project scan reads it: the composer.json reader.
#include "FuzzSupport.h"

#include "core/vocab/ProjectDeps.h"
#include "core/vocab/ProjectTermExtraction.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QString contents = QString::fromUtf8(fuzz::bytes(data, size));
    (void)ProjectDeps::names(u"composer.json", contents);
    (void)ProjectScan::items(u"composer.json", contents);
    return 0;
}
