#pragma once
// The desktop entries of installed applications, found in the XDG "applications" folders. An
// entry's id is its path below such a folder with "/" turned into "-" (the freedesktop
// desktop-entry standard); the first folder that has an id wins.
#include <QDateTime>
#include <QHash>
#include <QLocale>
#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

class DesktopEntries
{
public:
    struct Entry
    {
        QString id; // with ".desktop"
        QString path;
        QString name; // the Name for the locale, else the plain Name; may be empty
        QString startupWMClass;
        bool operator==(const Entry&) const = default;
    };

    // $XDG_DATA_HOME/applications, then each of $XDG_DATA_DIRS with /applications.
    static QStringList defaultFolders();

    explicit DesktopEntries(QStringList folders = defaultFolders(),
                            QString localeName = QLocale::system().name());

    std::optional<Entry> byId(const QString& id);
    // The entry in the ".desktop" file at an absolute path below one of the folders; its id
    // comes from that folder. None for any other path: the path may come from another
    // process's environment.
    std::optional<Entry> byPath(const QString& path);
    // The entry whose StartupWMClass equals the text exactly.
    std::optional<Entry> byStartupWMClass(const QString& wmClass);

    static constexpr qint64 maxEntryBytes = 1024 * 1024;

    // Reads one file; none when it is unreadable, no regular file (a link to one is read),
    // larger than maxEntryBytes, has no [Desktop Entry] group or is Hidden. Never blocks.
    static std::optional<Entry> read(const QString& path, const QString& id,
                                     const QString& localeName);

private:
    void refreshIfChanged();
    QString idOf(const QString& path) const;

    QStringList m_folders;
    QString m_locale;
    std::vector<QDateTime> m_stamps; // each folder's modification time when last indexed
    bool m_indexed = false;
    bool m_settled = false; // every stamp was over a second old when last indexed
    QHash<QString, Entry> m_byId;
    std::vector<QString> m_order; // ids in folder order, for StartupWMClass matching
};
