#pragma once
// The dates of the stored JSON documents: ISO 8601 internet date-times with whole seconds,
// written in UTC with the suffix Z (2025-06-02T14:05:09Z).
#include <QDateTime>
#include <QString>

#include <optional>

namespace InternetDate {

// 2025-03-04T09:15:27Z, or with a numeric offset such as +01:00 in place of the Z. A date
// with fractional seconds, or any other form, gives none.
std::optional<QDateTime> parse(const QString& text);

// The instant in UTC, its sub-second part dropped.
QString format(const QDateTime& date);

} // namespace InternetDate
