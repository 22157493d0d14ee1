#pragma once
// The link that opens a project's vocabulary in the running application:
// parlora://project-vocab?path=/src/app, or parlora://project-vocab for the front
// application's project. Links arrive as raw text (a command-line argument), and are read as
// written: the scheme and host are compared case-sensitively, which a parsed QUrl, folding
// both to lower case, could not tell.
#include <QString>
#include <QUrl>

#include <optional>

namespace ProjectVocabLink {

inline const QString scheme = QStringLiteral("parlora");
inline const QString host = QStringLiteral("project-vocab");

// With a path, the one query item "path" holding it percent-encoded (an empty path gives an
// empty value); without one, no query at all.
QUrl url(const std::optional<QString>& path);

// The scheme is exactly "parlora" and the host exactly "project-vocab".
bool isLink(const QString& rawURL);

// The percent-decoded value of the first query item named "path" when it is an absolute
// path; a later "path" item is never consulted.
std::optional<QString> path(const QString& rawURL);

} // namespace ProjectVocabLink
