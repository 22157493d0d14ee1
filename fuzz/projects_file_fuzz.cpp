// The project vocabulary file, read at start-up and written back after every change: a
// store that reads writes bytes that read as the same store and write as the same bytes.
#include "FuzzSupport.h"

#include "core/vocab/ProjectVocab.h"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QByteArray input = fuzz::bytes(data, size);
    const auto decoded = ProjectVocab::decode(input);
    const ProjectVocabStore store = ProjectVocab::store(input);
    const auto* read = std::get_if<ProjectVocabStore>(&decoded);
    if (read ? !(*read == store) : !(store == ProjectVocabStore{}))
        std::abort();
    if (const auto* error = std::get_if<ProjectVocab::DecodeError>(&decoded))
        (void)error->description();

    const QByteArray written = ProjectVocab::fileData(store);
    const ProjectVocabStore again = ProjectVocab::store(written);
    if (!(again == store) || ProjectVocab::fileData(again) != written)
        std::abort();

    QList<QString> roots;
    for (const ProjectVocabRecord& record : store.projects) {
        roots.append(record.root);
        (void)ProjectVocab::merged(record.entries, record.entries);
        (void)ProjectVocab::isTooBroad(record.root, record.name);
    }
    for (const QString& root : roots)
        (void)ProjectVocab::root(root, roots);
    return 0;
}
