// A project's "build.gradle.kts" as the project scan reads it: the gradle readers (build.gradle and
// build.gradle.kts), and the Kotlin code items.
#include "FuzzSupport.h"

#include "core/vocab/ProjectDeps.h"
#include "core/vocab/ProjectTermExtraction.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QString contents = QString::fromUtf8(fuzz::bytes(data, size));
    (void)ProjectDeps::names(u"build.gradle.kts", contents);
    (void)ProjectScan::items(u"build.gradle.kts", contents);
    return 0;
}
