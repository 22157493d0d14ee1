// A project's "requirements.txt" as the project scan reads it: the requirements.txt reader.
#include "FuzzSupport.h"

#include "core/vocab/ProjectDeps.h"
#include "core/vocab/ProjectTermExtraction.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QString contents = QString::fromUtf8(fuzz::bytes(data, size));
    (void)ProjectDeps::names(u"requirements.txt", contents);
    (void)ProjectScan::items(u"requirements.txt", contents);
    return 0;
}
