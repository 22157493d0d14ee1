// A project's "pubspec.yaml" as the project scan reads it: the pubspec.yaml reader.
#include "FuzzSupport.h"

#include "core/vocab/ProjectDeps.h"
#include "core/vocab/ProjectTermExtraction.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QString contents = QString::fromUtf8(fuzz::bytes(data, size));
    (void)ProjectDeps::names(u"pubspec.yaml", contents);
    (void)ProjectScan::items(u"pubspec.yaml", contents);
    return 0;
}
