// A project's "App.csproj" as the project scan reads it: the .csproj reader.
#include "FuzzSupport.h"

#include "core/vocab/ProjectDeps.h"
#include "core/vocab/ProjectTermExtraction.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QString contents = QString::fromUtf8(fuzz::bytes(data, size));
    (void)ProjectDeps::names(u"App.csproj", contents);
    (void)ProjectScan::items(u"App.csproj", contents);
    return 0;
}
