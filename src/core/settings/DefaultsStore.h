#pragma once
// The user defaults: one JSON object from key to value in one file, shared by every process
// of the application. Reads see outside edits of the file at once; the parsed file is kept
// only while the file itself is unchanged, so an unchanged file costs one stat per read.
//
// Values keep their JSON types (boolean, number, string, array, object). Byte data has no JSON
// type of its own and is kept as an object with the single member "$data" holding Base64.
// A file that does not hold a JSON object (or is no regular file, is too large or may not be
// read) reads as empty; the next write keeps it under a name of its own once the new file is
// safely written. A read that fails for a passing reason (too many open files, no memory, an
// I/O error) reads as empty too, but fails every write until the file can be read again. A
// file kept as a link is read and written through it.
#include "core/common/AtomicFile.h"

#include <QByteArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QMutex>
#include <QString>

#include <optional>
#include <sys/types.h>

struct stat;

class DefaultsStore
{
public:
    explicit DefaultsStore(QString path);

    // The store of this user: $XDG_CONFIG_HOME/dev.ombrix.mac/defaults.json (~/.config when
    // XDG_CONFIG_HOME is unset or not absolute), resolved once on first use.
    static DefaultsStore& standard();
    static QString standardPath();

    const QString& path() const { return m_filePath; }

    // Whether the key holds any value, byte data included.
    bool contains(const QString& key) const;
    // The stored JSON value; none when the key is absent or null, or holds byte data.
    std::optional<QJsonValue> value(const QString& key) const;
    // The stored byte data; none when the key is absent or holds anything else.
    std::optional<QByteArray> data(const QString& key) const;

    // Writes replace the whole file atomically and keep every other key as it was. A null or
    // undefined value removes the key. Nothing means success; the folder lock not taken or
    // the file not readable for now fail the write and leave the file as it is.
    std::optional<AtomicFileError> setValue(const QString& key, const QJsonValue& value);
    std::optional<AtomicFileError> setData(const QString& key, const QByteArray& bytes);
    std::optional<AtomicFileError> remove(const QString& key);

    static constexpr const char* dataMember = "$data";

private:
    // What stat tells about the file; equal identities mean the parsed object still holds.
    struct Identity
    {
        bool exists = false;
        dev_t device = 0;
        ino_t inode = 0;
        off_t size = 0;
        qint64 mtimeSec = 0, mtimeNsec = 0, ctimeSec = 0, ctimeNsec = 0;
        bool operator==(const Identity&) const = default;
    };

    static Identity identityOf(const struct stat& st);
    void refresh() const; // with mutex held
    void load() const;    // with mutex held
    std::optional<AtomicFileError> change(const QString& key, const QJsonValue& value);

    QString m_filePath;
    QByteArray m_encodedPath;
    mutable QMutex m_mutex;
    mutable bool m_loaded = false;
    mutable Identity m_identity;
    // The file's timestamp was more than a second old when it was read. A file changed in
    // the same clock tick as it was read could change again without a new timestamp, so
    // until then every read parses it again.
    mutable bool m_settled = false;
    mutable QJsonObject m_object;
    // Something is at the path that is not a readable JSON object: the next write keeps it
    // aside, so a bad byte or a wrong permission never costs the user's settings.
    mutable bool m_unusable = false;
    // errno of a passing read failure, 0 when the last read told what the file holds.
    mutable int m_readFailure = 0;
};
