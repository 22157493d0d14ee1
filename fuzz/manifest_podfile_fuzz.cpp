// A project's "Podfile" as the project scan reads it: the Podfile reader.
#include "FuzzSupport.h"

#include "core/vocab/ProjectDeps.h"
#include "core/vocab/ProjectTermExtraction.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QString contents = QString::fromUtf8(fuzz::bytes(data, size));
    (void)ProjectDeps::names(u"Podfile", contents);
    (void)ProjectScan::items(u"Podfile", contents);
    return 0;
}
