/*
 * Chooses an interface language and looks texts up in its table, falling back to English and then
 * to the key itself. The constructor fixes the language and loads the tables in lookup order; the
 * text() methods walk them and stop at the first hit. The free functions share one process-wide
 * bundle, so localized() and appIsKorean() agree on the language. installQtTranslations() takes
 * its language from the bundle it is given, so that Qt's own texts match.
 */
#include "app/shell/StringsBundle.h"

#include "core/common/Log.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

#include <algorithm>
#include <limits>

const QStringList& StringsBundle::availableLocalizations()
{
    static const QStringList list{QStringLiteral("ko"), QStringLiteral("en"), QStringLiteral("ja")};
    return list;
}

namespace {

// "ko-KR", "ko_KR.UTF-8" and "KO" all name Korean: only the primary language subtag counts.
QString primaryLanguage(const QString& tag)
{
    // The cuts run in turn: "ko_KR.UTF-8" becomes "ko_KR.UTF" at the hyphen, then "ko" at the
    // underscore.
    QString lang = tag.section(u'-', 0, 0).section(u'_', 0, 0).section(u'.', 0, 0);
    return lang.toLower();
}

} // namespace

StringsBundle::StringsBundle(const QStringList& preferredLanguages, const QString& tableFolder)
{
    QString chosen;
    // The user's order decides, not the order of the available list: "fr", "ja", "ko" gives "ja",
    // as French has no table.
    for (const QString& tag : preferredLanguages) {
        const QString lang = primaryLanguage(tag);
        if (availableLocalizations().contains(lang)) {
            chosen = lang;
            break;
        }
    }
    const QString fallback = QString::fromLatin1(developmentLocalization);
    if (chosen.isEmpty())
        chosen = fallback;
    m_preferred << chosen;
    // When English is the choice it is not added again, so its table loads once.
    if (chosen != fallback)
        m_preferred << fallback;

    for (const QString& lang : std::as_const(m_preferred)) {
        auto table = std::make_unique<QTranslator>();
        const QString file = QStringLiteral("ombrix_%1.qm").arg(lang);
        // A table that fails to load is left out, so m_tables can be shorter than m_preferred and
        // their indexes need not match.
        if (table->load(file, tableFolder))
            m_tables.push_back(std::move(table));
        else
            qCCritical(logApp).noquote()
                << "문자열 표를 읽지 못했습니다:" << tableFolder + u'/' + file;
    }
}

StringsBundle::~StringsBundle() = default;

QString StringsBundle::text(QAnyStringView key) const
{
    // The translator takes a plain char pointer, so this array must outlive the loop that uses it.
    const QByteArray id = key.toString().toUtf8();
    for (const auto& table : m_tables) {
        QString found = table->translate(nullptr, id.constData());
        // A null string is the translator's sign for a missing entry, which sends the search on to
        // the next table.
        if (!found.isNull())
            return found;
    }
    return QString::fromUtf8(id);
}

QString StringsBundle::text(QAnyStringView key, qint64 n) const
{
    const QByteArray id = key.toString().toUtf8();
    // The form is picked by the language's rules from an int; beyond its range every
    // language in use takes its "many" form, as for the largest int.
    const int form = int(
        std::clamp<qint64>(n, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
    QString found;
    for (const auto& table : m_tables) {
        found = table->translate(nullptr, id.constData(), nullptr, form);
        if (!found.isNull())
            break;
    }
    if (found.isNull())
        return QString::fromUtf8(id);
    // Both use the full n, not the clamped form: 3000000000 picks its plural as 2147483647 but is
    // still shown as 3000000000. For 1234, "%Ln" gives "1,234" in a US English locale and "%n"
    // gives "1234".
    found.replace(QLatin1String("%Ln"), QLocale().toString(n));
    found.replace(QLatin1String("%n"), QString::number(n));
    return found;
}

const StringsBundle& stringsBundle()
{
    // Built once and kept until the process ends, so a change of the system's language shows only
    // after a restart.
    static const StringsBundle bundle(QLocale::system().uiLanguages());
    return bundle;
}

QTranslator* installQtTranslations(const StringsBundle& bundle, const QString& folder)
{
    const QStringList preferred = bundle.preferredLocalizations();
    if (preferred.isEmpty() ||
        preferred.first() == QLatin1String(StringsBundle::developmentLocalization))
        return nullptr;
    const QString where =
        folder.isEmpty() ? QLibraryInfo::path(QLibraryInfo::TranslationsPath) : folder;
    // The application is the parent, but the unique_ptr holds the table until loading succeeds, so
    // the failure return deletes it. release() then leaves it to the parent alone.
    auto table = std::make_unique<QTranslator>(QCoreApplication::instance());
    const QString file = QStringLiteral("qt_") + preferred.first();
    if (!table->load(file, where)) {
        qCWarning(logApp).noquote()
            << "Qt의 번역을 읽지 못했습니다:" << where + u'/' + file + QStringLiteral(".qm");
        return nullptr;
    }
    QCoreApplication::installTranslator(table.get());
    return table.release();
}

bool isKoreanLocalization(const StringsBundle& bundle)
{
    const QStringList preferred = bundle.preferredLocalizations();
    return !preferred.isEmpty() && preferred.first().startsWith(u"ko");
}

bool appIsKorean()
{
    return isKoreanLocalization(stringsBundle());
}

QString localized(QAnyStringView key)
{
    return stringsBundle().text(key);
}

QString localizedCount(QAnyStringView key, qint64 n)
{
    return stringsBundle().text(key, n);
}
