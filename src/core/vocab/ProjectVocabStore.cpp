/*
 * Looks up and edits the project list by scanning it and comparing roots with VocabText::same.
 * Reading hands out a copy, so a stored record changes through update, which hide uses as well.
 * When a root occurs twice, lookups and edits stop at the first record, while removal takes them
 * all.
 */
#include "core/vocab/ProjectVocabStore.h"

#include "core/vocab/VocabText.h"

#include <algorithm>

using VocabText::same;

namespace {

// The last component of a path, trailing slashes set aside: /src/app/ gives app, "/" gives
// "/", a text without a slash gives itself.
QString lastComponent(const QString& path)
{
    qsizetype end = path.size();
    while (end > 0 && path[end - 1] == u'/')
        --end;
    if (end == 0)
        return path.isEmpty() ? path : QStringLiteral("/");
    // For /src/app/ the loop leaves end at 8, the slash is found at 4, and mid(5, 3) gives app.
    // Without a slash the search gives -1, so the text is taken from 0.
    const qsizetype slash = path.lastIndexOf(u'/', end - 1);
    return path.mid(slash + 1, end - slash - 1);
}

} // namespace

std::optional<ProjectVocabRecord> ProjectVocabStore::record(const QString& root) const
{
    for (const ProjectVocabRecord& record : projects)
        if (same(record.root, root))
            return record;
    return std::nullopt;
}

void ProjectVocabStore::add(const QString& root)
{
    if (record(root))
        return;
    projects.append(ProjectVocabRecord{root, lastComponent(root), {}, {}, std::nullopt});
}

void ProjectVocabStore::remove(const QString& root)
{
    projects.removeIf(
        [&root](const ProjectVocabRecord& record) { return same(record.root, root); });
}

void ProjectVocabStore::update(const QString& root,
                               const std::function<void(ProjectVocabRecord&)>& change)
{
    for (ProjectVocabRecord& record : projects) {
        if (same(record.root, root)) {
            change(record);
            return;
        }
    }
}

void ProjectVocabStore::hide(const QString& term, const QString& root)
{
    // The term is lowered once, in the capture. For an unknown root update never calls this, so
    // nothing is hidden.
    update(root, [lowered = term.toLower()](ProjectVocabRecord& record) {
        const bool known =
            std::any_of(record.hidden.cbegin(), record.hidden.cend(),
                        [&](const QString& hidden) { return same(hidden, lowered); });
        if (!known)
            record.hidden.append(lowered);
    });
}
