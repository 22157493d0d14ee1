/*
 * Indexes the desktop entries below a list of folders and answers lookups by id, path or window
 * class. byId() and byStartupWMClass() first call refreshIfChanged(), which rebuilds the index
 * when a folder's stamp differs or was too fresh to rely on. byPath() leaves the index alone and
 * reads its file directly. Both ways parse through read(), so the same rules decide what counts as
 * an entry.
 */
#include "platform/linux/DesktopEntries.h"

#include "core/common/AtomicFile.h"
#include <QDir>
#include <QDirIterator>

#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

#include <algorithm>

QStringList DesktopEntries::defaultFolders()
{
    return QStandardPaths::standardLocations(QStandardPaths::ApplicationsLocation);
}

DesktopEntries::DesktopEntries(QStringList folders, QString localeName)
    : m_folders(std::move(folders))
    , m_locale(std::move(localeName))
{}

namespace {

// The string escapes of the freedesktop desktop-entry standard: \s \n \t \r \\.
QString unescape(QStringView value)
{
    QString out;
    out.reserve(value.size());
    for (qsizetype i = 0; i < value.size(); ++i) {
        const QChar c = value[i];
        // A backslash at the very end has nothing to escape and is kept as it is.
        if (c != u'\\' || i + 1 == value.size()) {
            out += c;
            continue;
        }
        const QChar next = value[++i];
        switch (next.unicode()) {
        case 's':
            out += u' ';
            break;
        case 'n':
            out += u'\n';
            break;
        case 't':
            out += u'\t';
            break;
        case 'r':
            out += u'\r';
            break;
        case '\\':
            out += u'\\';
            break;
        // An unknown escape keeps both characters, so "\;" stays "\;".
        default:
            out += c;
            out += next;
            break;
        }
    }
    return out;
}

} // namespace

std::optional<DesktopEntries::Entry> DesktopEntries::read(const QString& path, const QString& id,
                                                          const QString& localeName)
{
    // Entries are small; a huge file is not an entry. A pipe or a device is never opened for
    // waiting or read without end: such a path can come from another process's environment.
    AtomicFile::ReadOptions options;
    options.followLinks = true; // installed entries are often links into a package's folder
    const auto read = AtomicFile::read(path, maxEntryBytes, options);
    // The result holds bytes only on success; any other alternative means no entry.
    if (!std::holds_alternative<QByteArray>(read))
        return std::nullopt;
    const QString text = QString::fromUtf8(std::get<QByteArray>(read));

    // The part before the underscore: "de_AT" gives "de", and a locale without an underscore gives
    // itself.
    const QString language = localeName.section(u'_', 0, 0);
    QString plainName, languageName, localeNameValue, wmClass;
    bool inMain = false, sawMain = false, hidden = false;
    for (QStringView line : QStringView(text).split(u'\n')) {
        line = line.trimmed();
        if (line.isEmpty() || line.startsWith(u'#'))
            continue;
        if (line.startsWith(u'[')) {
            // Other groups, such as those for an entry's actions, can have a Name of their own,
            // which must not replace the application's.
            inMain = line == u"[Desktop Entry]";
            sawMain = sawMain || inMain;
            continue;
        }
        if (!inMain)
            continue;
        const qsizetype eq = line.indexOf(u'=');
        // Drops lines without "=" and lines with an empty key. Only the first "=" splits, so later
        // ones stay in the value.
        if (eq <= 0)
            continue;
        const QStringView key = line.left(eq).trimmed();
        const QStringView value = line.mid(eq + 1).trimmed();
        if (key == u"Name")
            plainName = unescape(value);
        else if (!localeName.isEmpty() &&
                 key == QString(QStringLiteral("Name[") + localeName + u']'))
            localeNameValue = unescape(value);
        else if (!language.isEmpty() && key == QString(QStringLiteral("Name[") + language + u']'))
            languageName = unescape(value);
        else if (key == u"StartupWMClass")
            wmClass = unescape(value);
        else if (key == u"Hidden")
            hidden = value == u"true";
    }
    if (!sawMain || hidden)
        return std::nullopt;
    // The most specific name that is not empty wins: for "de_AT" that is Name[de_AT], then
    // Name[de], then Name, in whatever order the file lists them.
    const QString name = !localeNameValue.isEmpty() ? localeNameValue
                         : !languageName.isEmpty()  ? languageName
                                                    : plainName;
    return Entry{id, path, name, wmClass};
}

void DesktopEntries::refreshIfChanged()
{
    // Taken before the stamps, so an edit made after it shows either as a new stamp or as
    // one less than a second old.
    const QDateTime readAt = QDateTime::currentDateTimeUtc();
    std::vector<QDateTime> stamps;
    // A folder that does not exist gives an invalid time; once it is created the stamp becomes
    // valid, differs and triggers a new index.
    for (const QString& folder : std::as_const(m_folders))
        stamps.push_back(QFileInfo(folder).lastModified());
    if (m_indexed && m_settled && stamps == m_stamps)
        return;
    // A folder changed in the same timestamp tick as it was read can change again without a
    // new stamp; until its stamp is a second old, every lookup indexes afresh.
    m_settled = std::all_of(stamps.cbegin(), stamps.cend(), [&](const QDateTime& stamp) {
        // A stamp 1000 ms old is still too fresh, 1001 ms is enough. One in the future gives a
        // negative age and also counts as fresh. Missing folders do not hold up settling.
        return !stamp.isValid() || stamp.msecsTo(readAt) > 1000;
    });
    m_stamps = std::move(stamps);
    m_indexed = true;
    m_byId.clear();
    m_order.clear();
    for (const QString& folder : std::as_const(m_folders)) {
        const QDir root(folder);
        QDirIterator it(folder, {QStringLiteral("*.desktop")}, QDir::Files | QDir::Readable,
                        QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString path = it.next();
            QString id = root.relativeFilePath(path);
            // For example, "kde/viewer.desktop" below the folder becomes "kde-viewer.desktop".
            id.replace(u'/', u'-');
            if (m_byId.contains(id))
                continue;
            if (auto entry = read(path, id, m_locale)) {
                // The hash and the order list are filled together, so each id in m_order is found
                // in m_byId.
                m_byId.insert(id, *entry);
                m_order.push_back(id);
            }
        }
    }
}

std::optional<DesktopEntries::Entry> DesktopEntries::byId(const QString& id)
{
    refreshIfChanged();
    // The entry is returned as a copy, which stays valid when a later lookup clears the index.
    if (auto it = m_byId.constFind(id); it != m_byId.cend())
        return *it;
    return std::nullopt;
}

QString DesktopEntries::idOf(const QString& path) const
{
    const QString absolute = QFileInfo(path).absoluteFilePath();
    for (const QString& folder : m_folders) {
        // The closing slash keeps a sibling such as "applications-old" from passing as a path
        // below "applications".
        const QString prefix = QDir(folder).absolutePath() + u'/';
        if (absolute.startsWith(prefix))
            return absolute.mid(prefix.size()).replace(u'/', u'-');
    }
    return QFileInfo(path).fileName();
}

std::optional<DesktopEntries::Entry> DesktopEntries::byPath(const QString& path)
{
    if (!QDir::isAbsolutePath(path) || !path.endsWith(QLatin1String(".desktop")))
        return std::nullopt;
    // Cleaned before the prefix test, so "applications/../x.desktop" is judged by where it leads
    // and not by how it begins.
    const QString clean = QDir::cleanPath(path);
    for (const QString& folder : std::as_const(m_folders)) {
        const QString prefix = QDir::cleanPath(QDir(folder).absolutePath()) + u'/';
        if (clean.startsWith(prefix))
            return read(clean, idOf(clean), m_locale);
    }
    return std::nullopt;
}

std::optional<DesktopEntries::Entry> DesktopEntries::byStartupWMClass(const QString& wmClass)
{
    // Entries without a StartupWMClass hold an empty string, so an empty search would match the
    // first of them.
    if (wmClass.isEmpty())
        return std::nullopt;
    refreshIfChanged();
    // A QHash has no useful order; walking m_order makes the earlier folder win when several
    // entries share a class.
    for (const QString& id : m_order) {
        const Entry& entry = m_byId[id];
        if (entry.startupWMClass == wmClass)
            return entry;
    }
    return std::nullopt;
}
