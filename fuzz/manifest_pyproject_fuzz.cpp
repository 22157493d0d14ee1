// A project's "pyproject.toml" as the project scan reads it: the pyproject.toml reader.
#include "FuzzSupport.h"

#include "core/vocab/ProjectDeps.h"
#include "core/vocab/ProjectTermExtraction.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QString contents = QString::fromUtf8(fuzz::bytes(data, size));
    (void)ProjectDeps::names(u"pyproject.toml", contents);
    (void)ProjectScan::items(u"pyproject.toml", contents);
    return 0;
}
