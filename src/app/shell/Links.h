#pragma once
// The maker's web pages, the contact mail and the version string.
#include <QString>
#include <QUrl>

#include <optional>

namespace Links {

// Settings of this build: the web site (ending in "/") and the contact address.
inline constexpr const char* siteRoot = "https://ombrix.dev/";
inline constexpr const char* contactAddress = "support@ombrix.dev";

// The site root, "en/" unless the interface is Korean, the page name and ".html". Pages in
// use: "support", "privacy", "terms", "licenses", "delete-account".
QUrl page(const QString& name);
QUrl page(const QString& name, bool korean);

// A mail link to the contact address whose subject is the text of "link.contactSubject"
// filled with the version.
QUrl contact();
QUrl contact(const QString& subject);

// "<version> (<build>)"; a part that is unknown reads "?".
QString version();
QString version(const std::optional<QString>& shortVersion, const std::optional<QString>& build);

} // namespace Links
