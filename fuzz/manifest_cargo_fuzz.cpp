// A project's "Cargo.toml" as the project scan reads it: the Cargo.toml reader.
#include "FuzzSupport.h"

#include "core/vocab/ProjectDeps.h"
#include "core/vocab/ProjectTermExtraction.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QString contents = QString::fromUtf8(fuzz::bytes(data, size));
    (void)ProjectDeps::names(u"Cargo.toml", contents);
    (void)ProjectScan::items(u"Cargo.toml", contents);
    return 0;
}
