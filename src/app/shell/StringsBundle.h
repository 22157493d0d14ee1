#pragma once
// The localised texts of the application, looked up by key ("fail.signIn", "menu.quit").
// The tables are Qt id-based translations, one file per language in translations/, compiled
// by lrelease and embedded as resources under ":/i18n".
#include <QAnyStringView>
#include <QString>
#include <QStringList>

#include <concepts>
#include <memory>
#include <vector>

class QTranslator;

class StringsBundle
{
public:
    // Languages that have a table, in order of preference when several match.
    static const QStringList& availableLocalizations();
    // The language used when none of the preferred languages has a table.
    static constexpr const char* developmentLocalization = "en";

    // Picks the table for the first of preferredLanguages (BCP 47 or POSIX tags) that has one.
    // A table that cannot be loaded from tableFolder is logged once; its keys then read from
    // the English table, or as the keys themselves.
    StringsBundle(const QStringList& preferredLanguages,
                  const QString& tableFolder = QStringLiteral(":/i18n"));
    ~StringsBundle();
    StringsBundle(const StringsBundle&) = delete;
    StringsBundle& operator=(const StringsBundle&) = delete;

    // The chosen localisation first ("ko", "en", "ja"), then the development one.
    QStringList preferredLocalizations() const { return m_preferred; }

    // The text of a key, or the key itself when no loaded table has it.
    QString text(QAnyStringView key) const;
    // The text of a key that counts something, in the plural form the language gives the
    // count n, its "%n" replaced by n and "%Ln" by n written in the locale's digits.
    QString text(QAnyStringView key, qint64 n) const;

private:
    QStringList m_preferred;
    std::vector<std::unique_ptr<QTranslator>> m_tables;
};

// The process's bundle, built on first use from the system's preferred languages.
const StringsBundle& stringsBundle();

// Qt's own texts (the file dialog, the text fields' context menus, the standard buttons) in the
// bundle's language: Qt's catalogue of that language ("qt_ko.qm", which pulls in qtbase and
// the other modules' tables) from `folder`, installed into the application, which owns it.
// Null for English (Qt's own language) or when the catalogue is missing; that is logged.
QTranslator* installQtTranslations(const StringsBundle& bundle, const QString& folder = {});

// True when the interface speaks Korean (the chosen localisation begins with "ko").
bool appIsKorean();
bool isKoreanLocalization(const StringsBundle& bundle);

namespace strings_detail {
inline QString toArgument(const QString& s)
{
    return s;
}
inline QString toArgument(const char* s)
{
    return QString::fromUtf8(s);
}
inline QString toArgument(QStringView s)
{
    return s.toString();
}
template <std::integral T> QString toArgument(T n)
{
    return QString::number(n);
}
template <std::floating_point T> QString toArgument(T n)
{
    return QString::number(n);
}
} // namespace strings_detail

// The localised text of a key; with arguments, the text is a format whose %1, %2, ... are
// filled with them in order, in one pass (an argument holding "%1" stays as it is).
QString localized(QAnyStringView key);
template <typename... Args> QString localized(QAnyStringView key, const Args&... args)
{
    return localized(key).arg(strings_detail::toArgument(args)...);
}

// The localised text of a key that counts something ("%n items", "1 item"): the form of the
// count n, then the other arguments filled into %1, %2, ... as localized() does.
QString localizedCount(QAnyStringView key, qint64 n);
template <typename... Args>
QString localizedCount(QAnyStringView key, qint64 n, const Args&... args)
{
    return localizedCount(key, n).arg(strings_detail::toArgument(args)...);
}
