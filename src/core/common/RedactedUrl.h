#pragma once
// URLs as they may appear in log lines and failure details: never with a user name or
// password.
#include <QString>
#include <QUrl>

// The URL's text without its user information.
QString redactedUrl(const QUrl& url);

// The text with every spelling of the URL's user information removed, for messages of
// lower layers that quote the URL they were given.
QString redactedText(QString text, const QUrl& url);
