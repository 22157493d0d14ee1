/*
 * Converts between one strict text form and UTC instants: parse matches the pattern, checks the
 * ranges, then applies the offset.
 */
#include "core/common/InternetDate.h"

#include <QRegularExpression>

namespace InternetDate {

std::optional<QDateTime> parse(const QString& text)
{
    static const QRegularExpression form(QStringLiteral(
        "^(\\d{4})-(\\d{2})-(\\d{2})T(\\d{2}):(\\d{2}):(\\d{2})(?:(Z)|([+-])(\\d{2}):(\\d{2}))$"));
    const QRegularExpressionMatch m = form.match(text);
    if (!m.hasMatch())
        return std::nullopt;
    const auto number = [&m](int group) { return m.capturedView(group).toInt(); };
    const QDate date(number(1), number(2), number(3));
    const QTime time(number(4), number(5), number(6));
    // The pattern only counts digits; this refuses values such as 30 February or second 60.
    if (!date.isValid() || !time.isValid())
        return std::nullopt;
    int offset = 0;
    if (!m.hasCaptured(7)) {
        const int hours = number(9);
        const int minutes = number(10);
        if (hours > 23 || minutes > 59)
            return std::nullopt;
        offset = (hours * 3600 + minutes * 60) * (m.capturedView(8) == u"-" ? -1 : 1);
    }
    // The offset is subtracted because local time ahead of UTC is later: 10:15:27+01:00 has offset
    // 3600 and becomes 09:15:27Z.
    return QDateTime(date, time, Qt::UTC).addSecs(-offset);
}

QString format(const QDateTime& date)
{
    const QDateTime utc = date.toUTC();
    const QDateTime whole = utc.addMSecs(-utc.time().msec());
    return whole.toString(QStringLiteral("yyyy-MM-ddTHH:mm:ssZ"));
}

} // namespace InternetDate
