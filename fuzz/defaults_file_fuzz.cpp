// The defaults file as another process or a hand edit may leave it: every preference read
// through Settings (the typed readings and the JSON texts inside strings) and the usage log's
// sums, every key of the file read from the store as a value and as byte data, then one write
// over it.
#include "FuzzSupport.h"

#include "core/account/Usage.h"
#include "core/settings/DefaultsStore.h"
#include "core/settings/Settings.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>

#include <cstdlib>
#include <ctime>
#include <fcntl.h>
#include <sys/stat.h>

namespace {

// The user's configuration folder for this run; set before the store first resolves it.
const QTemporaryDir& configHome()
{
    // In memory when the machine has it: every input is written to a file.
    static const QTemporaryDir dir = [] {
        QTemporaryDir made(QFileInfo::exists(QStringLiteral("/dev/shm"))
                               ? QStringLiteral("/dev/shm/ombrix-fuzz-XXXXXX")
                               : QDir::tempPath() + QStringLiteral("/ombrix-fuzz-XXXXXX"));
        if (!made.isValid() || !qputenv("XDG_CONFIG_HOME", QFile::encodeName(made.path()))) {
            std::abort();
        }
        return made;
    }();
    return dir;
}

void put(const QString& path, const QByteArray& bytes)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) ||
        file.write(bytes) != bytes.size()) {
        std::abort();
    }
    file.close();
    // An hour old, as a file edited earlier is: the store then parses it once, not on every
    // read, which would make the run many times slower.
    const struct timespec times[2] = {{0, UTIME_OMIT}, {std::time(nullptr) - 3600, 0}};
    if (::utimensat(AT_FDCWD, QFile::encodeName(path).constData(), times, 0) != 0) {
        std::abort();
    }
}

void readEverySetting()
{
    (void)Settings::serverURL.get();
    (void)Settings::usesDefaultServer();
    (void)Settings::onboardingDone.get();
    (void)Settings::polishEnabled.get();
    (void)Settings::polishMode();
    (void)Settings::shortcutBindings.get();
    (void)Settings::commandShortcut.get();
    (void)Settings::autoModeEnabled.get();
    (void)Settings::manualMode.get();
    (void)Settings::appModeOverrides.get();
    (void)Settings::modeSettings();
    (void)Settings::showOverlay.get();
    (void)Settings::duckMedia.get();
    (void)Settings::dictationLanguage.get();
    (void)Settings::inputDeviceUID.get();
    (void)Settings::duckRatio.get();
    (void)Settings::diagnosticRecording.get();
    (void)Settings::maxToggleSeconds.get();
    (void)Settings::keepHistory.get();
    (void)Settings::revertShortcut.get();
    (void)Settings::enterCommandEnabled.get();
    (void)Settings::userVocab.get();
    (void)Settings::projectVocabAuto.get();
    (void)Settings::projectVocabAgent.get();
    (void)Settings::projectVocabAgentConsented.get();
    (void)Settings::vocabSuggestEnabled.get();
    (void)Settings::handoffEnabled.get();
    (void)Settings::handoffBypass.get();
    (void)Settings::handoffModel.get();
    (void)Settings::handoffAllowedTools.get();
    (void)Settings::duckPendingRestore.get();
    (void)Settings::usageTypedChars.get();

    // The usage pane's sums over the stored daily counts.
    static const DayCalendar utc{QCalendar(), QTimeZone::utc()};
    static const QDateTime now(QDate(2025, 3, 4), QTime(9, 15, 27), Qt::UTC);
    TypedCharsLog log = TypedCharsLog::load();
    (void)log.total(7, now, utc);
    (void)log.thisMonth(now, utc);
    log.add(5, now, utc);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    configHome();
    const QByteArray bytes = fuzz::bytes(data, size);
    DefaultsStore& store = DefaultsStore::standard();
    put(store.path(), bytes);

    readEverySetting();
    // The keys the file names, found without the store, plus one it surely lacks.
    QStringList keys = QJsonDocument::fromJson(bytes).object().keys();
    keys << QString();
    for (const QString& key : keys) {
        (void)store.contains(key);
        (void)store.value(key);
        (void)store.data(key);
    }
    // A write keeps the other keys, or first moves an unreadable file aside.
    Settings::onboardingDone.set(true);
    (void)Settings::onboardingDone.get();

    // The next input starts from an empty folder.
    QDir folder(QFileInfo(store.path()).path());
    for (const QString& name : folder.entryList(QDir::Files | QDir::Hidden | QDir::System)) {
        folder.remove(name);
    }
    return 0;
}
