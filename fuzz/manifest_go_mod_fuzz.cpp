// A project's "go.mod" as the project scan reads it: the go.mod reader.
#include "FuzzSupport.h"

#include "core/vocab/ProjectDeps.h"
#include "core/vocab/ProjectTermExtraction.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QString contents = QString::fromUtf8(fuzz::bytes(data, size));
    (void)ProjectDeps::names(u"go.mod", contents);
    (void)ProjectScan::items(u"go.mod", contents);
    return 0;
}
