#include "core/settings/DefaultsStore.h"

#include "core/common/JsonFields.h"
#include "core/common/Log.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonParseError>
#include <QMutexLocker>

#include <cerrno>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Far beyond any real settings file; a larger one is not read into memory.
constexpr qsizetype maxFileSize = 16 * 1024 * 1024;

QString errorText(int number)
{
    return QString::fromLocal8Bit(std::strerror(number));
}

// Holds an exclusive lock on the store's folder, so writers in other processes do not lose
// each other's keys between their read and their write. A lock that cannot be taken fails
// the write: going on unlocked could lose another writer's keys.
class FolderLock
{
public:
    explicit FolderLock(const QByteArray& folder)
    {
        AtomicFile::Syscalls& sys = AtomicFile::syscalls();
        m_fd = sys.open(folder.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC, 0);
        if (m_fd < 0) {
            m_error = errno;
            return;
        }
        while (sys.flock(m_fd, LOCK_EX) != 0) {
            if (errno != EINTR) {
                m_error = errno;
                return;
            }
        }
        m_locked = true;
    }
    ~FolderLock()
    {
        if (m_fd >= 0) {
            AtomicFile::syscalls().close(m_fd); // releases the lock
        }
    }
    FolderLock(const FolderLock&) = delete;
    FolderLock& operator=(const FolderLock&) = delete;

    bool locked() const { return m_locked; }
    int error() const { return m_error; }

private:
    int m_fd = -1;
    int m_error = 0;
    bool m_locked = false;
};

// Read failures that say something about the file itself, and stay until someone mends it;
// any other (too many open files, no memory, an I/O error, an interruption) may pass.
bool lastingReadError(int number)
{
    return number == EACCES || number == EPERM || number == ELOOP || number == EISDIR;
}

// The form byte data is kept in: an object whose only member is "$data".
std::optional<QJsonObject> dataForm(const QJsonValue& value)
{
    const auto object = Json::read<QJsonObject>(value);
    if (!object || object->size() != 1 ||
        !object->contains(QLatin1String(DefaultsStore::dataMember))) {
        return std::nullopt;
    }
    return object;
}

bool onlyWhitespace(const QByteArray& bytes)
{
    for (char c : bytes) {
        if (c != ' ' && c != '\t' && c != '\n' && c != '\r') {
            return false;
        }
    }
    return true;
}

} // namespace

DefaultsStore::DefaultsStore(QString path)
    : m_filePath(std::move(path))
    , m_encodedPath(QFile::encodeName(m_filePath))
{}

QString DefaultsStore::standardPath()
{
    QString base = qEnvironmentVariable("XDG_CONFIG_HOME");
    if (base.isEmpty() || !QDir::isAbsolutePath(base)) {
        base = QDir::homePath() + QLatin1String("/.config");
    }
    return base + QLatin1String("/dev.ombrix.mac/defaults.json");
}

DefaultsStore& DefaultsStore::standard()
{
    static DefaultsStore store(standardPath());
    return store;
}

DefaultsStore::Identity DefaultsStore::identityOf(const struct stat& st)
{
    return Identity{true,
                    st.st_dev,
                    st.st_ino,
                    st.st_size,
                    qint64(st.st_mtim.tv_sec),
                    qint64(st.st_mtim.tv_nsec),
                    qint64(st.st_ctim.tv_sec),
                    qint64(st.st_ctim.tv_nsec)};
}

void DefaultsStore::refresh() const
{
    struct stat st;
    Identity now;
    if (::stat(m_encodedPath.constData(), &st) == 0) {
        now = identityOf(st);
    }
    if (m_loaded && m_settled && now == m_identity) {
        return;
    }
    load();
}

void DefaultsStore::load() const
{
    m_loaded = true;
    m_identity = Identity{};
    m_object = QJsonObject();
    m_unusable = false;
    m_readFailure = 0;
    m_settled = false;
    struct timespec readAt;
    ::clock_gettime(CLOCK_REALTIME, &readAt);

    bool opened = false;
    AtomicFile::ReadOptions options;
    // A settings file kept as a link (into a folder of dotfiles, say) is read through it.
    options.followLinks = true;
    options.onOpened = [&](const struct stat& st) {
        opened = true;
        m_identity = identityOf(st);
        const qint64 ageNs = (qint64(readAt.tv_sec) - m_identity.mtimeSec) * 1000000000 +
                             (qint64(readAt.tv_nsec) - m_identity.mtimeNsec);
        m_settled = ageNs > 1000000000;
    };
    const auto read = AtomicFile::read(m_filePath, maxFileSize, options);
    if (const auto* error = std::get_if<AtomicFileReadError>(&read)) {
        if (error->kind == AtomicFileReadError::Kind::missing) {
            // A missing file cannot change unseen.
            m_settled = true;
            return;
        }
        if (error->kind == AtomicFileReadError::Kind::unreadable &&
            !lastingReadError(error->errorNumber)) {
            // Nothing is known about the file: the next read tries again, and no write goes
            // ahead on what could not be read.
            m_readFailure = error->errorNumber;
            m_settled = false;
            qCWarning(logApp, "설정 파일을 지금은 읽을 수 없음 %s: %s", qUtf8Printable(m_filePath),
                      qUtf8Printable(errorText(error->errorNumber)));
            return;
        }
        m_unusable = true;
        if (!opened) {
            // A fixed permission changes the identity.
            m_settled = true;
            struct stat st;
            if (::stat(m_encodedPath.constData(), &st) == 0) {
                m_identity = identityOf(st);
            }
        }
        switch (error->kind) {
        case AtomicFileReadError::Kind::notRegular:
            qCCritical(logApp, "설정 파일이 일반 파일이 아님: %s", qUtf8Printable(m_filePath));
            break;
        case AtomicFileReadError::Kind::tooLarge:
            qCCritical(logApp, "설정 파일이 너무 큼: %s", qUtf8Printable(m_filePath));
            break;
        case AtomicFileReadError::Kind::missing:
        case AtomicFileReadError::Kind::unreadable:
            qCCritical(logApp, "설정 파일을 읽을 수 없음 %s: %s", qUtf8Printable(m_filePath),
                       qUtf8Printable(errorText(error->errorNumber)));
            break;
        }
        return;
    }
    const QByteArray& bytes = std::get<QByteArray>(read);

    if (onlyWhitespace(bytes)) {
        return;
    }
    QJsonParseError parseError;
    const QJsonDocument document = QJsonDocument::fromJson(bytes, &parseError);
    if (parseError.error != QJsonParseError::NoError || !document.isObject()) {
        m_unusable = true;
        const QString reason =
            parseError.error != QJsonParseError::NoError
                ? parseError.errorString() + QStringLiteral(" @%1").arg(parseError.offset)
                : QStringLiteral("not an object");
        qCCritical(logApp, "설정 파일이 손상되어 빈 설정으로 읽음 %s: %s",
                   qUtf8Printable(m_filePath), qUtf8Printable(reason));
        return;
    }
    m_object = document.object();
}

bool DefaultsStore::contains(const QString& key) const
{
    QMutexLocker lock(&m_mutex);
    refresh();
    const QJsonValue v = m_object.value(key);
    return !v.isUndefined() && !v.isNull();
}

std::optional<QJsonValue> DefaultsStore::value(const QString& key) const
{
    QMutexLocker lock(&m_mutex);
    refresh();
    const QJsonValue v = m_object.value(key);
    if (v.isUndefined() || v.isNull() || dataForm(v)) {
        return std::nullopt;
    }
    return v;
}

std::optional<QByteArray> DefaultsStore::data(const QString& key) const
{
    QMutexLocker lock(&m_mutex);
    refresh();
    const auto form = dataForm(m_object.value(key));
    const auto encoded =
        form ? Json::read<QString>(form->value(QLatin1String(dataMember))) : std::nullopt;
    if (!encoded) {
        return std::nullopt;
    }
    auto decoded = QByteArray::fromBase64Encoding(encoded->toLatin1(),
                                                  QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded) {
        return std::nullopt;
    }
    return *decoded;
}

std::optional<AtomicFileError> DefaultsStore::setValue(const QString& key, const QJsonValue& value)
{
    return change(key, value);
}

std::optional<AtomicFileError> DefaultsStore::setData(const QString& key, const QByteArray& bytes)
{
    QJsonObject wrapped;
    wrapped.insert(QLatin1String(dataMember), QString::fromLatin1(bytes.toBase64()));
    return change(key, wrapped);
}

std::optional<AtomicFileError> DefaultsStore::remove(const QString& key)
{
    return change(key, QJsonValue(QJsonValue::Undefined));
}

std::optional<AtomicFileError> DefaultsStore::change(const QString& key, const QJsonValue& value)
{
    QMutexLocker lock(&m_mutex);
    const auto failed = [](AtomicFileError error) {
        qCCritical(logApp, "설정 저장 실패: %s", qUtf8Printable(error.description()));
        return error;
    };
    const QString folder = QFileInfo(m_filePath).path();
    if (auto error = AtomicFile::makeFolders(folder)) {
        return failed(*error);
    }
    FolderLock folderLock(QFile::encodeName(folder));
    if (!folderLock.locked()) {
        return failed(AtomicFileError{AtomicFileError::Step::lock, folderLock.error(), folder});
    }

    // Another process may have written within the same timestamp tick: read afresh.
    m_loaded = false;
    refresh();
    if (m_readFailure != 0) {
        // What the file holds is not known: writing now could replace every setting.
        return failed(AtomicFileError{AtomicFileError::Step::read, m_readFailure, m_filePath});
    }

    QJsonObject next = m_object;
    if (value.isUndefined() || value.isNull()) {
        next.remove(key);
    } else {
        next.insert(key, value);
    }
    if (!m_unusable && next == m_object) {
        return std::nullopt;
    }

    // A file kept as a link (into a folder of dotfiles) stays one: the write goes to where
    // it points, atomically in that folder. A loop of links is replaced, kept aside.
    const QString target = AtomicFile::resolveLinks(m_filePath).value_or(m_filePath);
    const QByteArray bytes = QJsonDocument(next).toJson(QJsonDocument::Indented);
    std::optional<AtomicFileError> error;
    if (m_unusable) {
        // The unusable file is kept under a name of its own only once the new one is safe.
        const auto done = AtomicFile::replaceKeepingOld(target, bytes);
        if (const auto* failure = std::get_if<AtomicFileError>(&done)) {
            error = *failure;
        } else if (const auto& aside = std::get<std::optional<QString>>(done)) {
            qCCritical(logApp, "손상된 설정 파일을 옮겨 둠: %s", qUtf8Printable(*aside));
        }
    } else {
        error = AtomicFile::write(target, bytes);
    }
    m_loaded = false; // the next read parses what is on disk now
    if (error) {
        return failed(*error);
    }
    return std::nullopt;
}
