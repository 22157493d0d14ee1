/*
 * Renders the pill's states to PNG files, each over a light and a dark backdrop. The texts and a
 * single frozen instant are taken first, then the folder is made, and each state goes through a
 * model and a view into an image that is encoded in memory and saved. The paths written go to one
 * stream and failures to the other, and the first failure ends the run with 1. runRenderOverlay()
 * supplies the application object that the widgets need.
 */
#include "app/overlay/OverlayPreview.h"

#include "app/overlay/OverlayModel.h"
#include "app/overlay/OverlayView.h"
#include "app/overlay/RecordingOverlay.h"
#include "app/shell/StringsBundle.h"
#include "core/settings/Settings.h"

#include <QApplication>
#include <QBuffer>
#include <QColor>
#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QPainter>
#include <QSaveFile>

#include <cerrno>
#include <cstring>
#include <sys/stat.h>

namespace OverlayPreview {

namespace {

// One state of the pill.
struct Case
{
    QString name; // file-name stem
    OverlayPhase phase;
    float level = 0;
    // Left empty, the model gets no timer start.
    std::optional<double> elapsed; // seconds shown by the clock
    std::optional<QString> message;
    std::optional<QString> badge;
    bool command = false;
    bool noticeOK = true;
};

struct Backdrop
{
    const char* name;
    double white;
};
constexpr Backdrop backdrops[] = {{"light", 0.96}, {"dark", 0.12}};
// Pixels per point in the pictures.
constexpr int scale = 2;

void printLine(std::FILE* stream, const QString& line)
{
    // Written as UTF-8 whatever the locale, and flushed so that each line is out before the next
    // picture is begun.
    std::fputs((line + u'\n').toUtf8().constData(), stream);
    std::fflush(stream);
}

// Creates the folder and its missing parents; an existing folder is fine. Answers the
// reason when it cannot.
std::optional<QString> makeFolder(const QString& folder)
{
    const QString path = QFileInfo(folder).absoluteFilePath();
    QString built;
    const QStringList parts = path.split(u'/', Qt::SkipEmptyParts);
    for (const QString& part : parts) {
        // Grows the path one level at a time, as mkdir makes only the last part: for /a/b it tries
        // /a, then /a/b.
        built += u'/' + part;
        const QByteArray native = QFile::encodeName(built);
        if (::mkdir(native.constData(), 0777) == 0)
            continue;
        // Copied at once, because the stat() below may overwrite errno.
        const int error = errno;
        struct stat st;
        if (error == EEXIST && ::stat(native.constData(), &st) == 0 && S_ISDIR(st.st_mode))
            continue;
        // The name exists but is no folder, so "not a directory" tells the user more than "file
        // exists".
        const int reason = error == EEXIST ? ENOTDIR : error;
        return QStringLiteral("폴더를 만들 수 없습니다: %1: %2")
            .arg(built, QString::fromLocal8Bit(std::strerror(reason)));
    }
    return std::nullopt;
}

// Draws one state without showing a window. The model is filled completely before the view is
// built on it, and both live only for this call.
QImage picture(const Case& c, const Backdrop& backdrop, const QDateTime& frozen,
               double maxToggleSeconds)
{
    auto model = std::make_shared<OverlayModel>(maxToggleSeconds);
    model->setPhase(c.phase);
    model->setLevel(c.level);
    model->setShown(true);
    if (c.elapsed)
        model->timerStart = frozen.addMSecs(-static_cast<qint64>(*c.elapsed * 1000));
    model->setMessage(c.message);
    model->badge = c.badge;
    model->isCommand = c.command;
    model->noticeOK = c.noticeOK;

    OverlayView view(model, frozen);
    view.setAttribute(Qt::WA_DontShowOnScreen);
    view.resize(RecordingOverlay::panelWidth, RecordingOverlay::panelHeight);

    // The image has twice the panel's size in pixels; the pixel ratio set next lets the view go on
    // drawing in points.
    QImage image(QSize(RecordingOverlay::panelWidth, RecordingOverlay::panelHeight) * scale,
                 QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(scale);
    const float white = static_cast<float>(backdrop.white);
    image.fill(QColor::fromRgbF(white, white, white));
    // DrawChildren alone leaves out the widget's own window background, which would otherwise be
    // painted over the backdrop.
    view.render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
    return image;
}

// The states in rendering order, their texts looked up now in the interface's language.
QList<Case> cases(double maxToggleSeconds)
{
    using P = OverlayPhase;
    // The mode names serve as badges, and `dev` also as an argument in a notice's text.
    const QString dev = localized("modes.dev");
    const QString daily = localized("modes.daily");
    const QString command = localized("modes.command");
    const auto text = [](const char* key) { return std::optional<QString>(localized(key)); };
    return {
        {"recording-quiet", P::recording, 0.05f, {}, {}, {}, false, true},
        {"recording-loud", P::recording, 0.85f, {}, {}, {}, false, true},
        {"recording-mode-dev", P::recording, 0.5f, {}, {}, dev, false, true},
        {"recording-mode-daily-timer", P::recording, 0.5f, 12.0, {}, daily, false, true},
        {"recording-command", P::recording, 0.6f, {}, {}, command, true, true},
        {"processing-command", P::processing, 0, {}, {}, command, true, true},
        {"notice-set-mode",
         P::notice,
         0,
         {},
         localized("cmd.setModeApp", QStringLiteral("Terminal"), dev),
         {},
         true,
         true},
        {"notice-unknown",
         P::notice,
         0,
         {},
         localized("cmd.unknown", QStringLiteral("점심 뭐 먹지")),
         {},
         true,
         false},
        {"notice-raw-inserted", P::notice, 0, {}, text("polishx.rawInserted"), {}, false, true},
        {"hist-reverted", P::notice, 0, {}, text("hist.reverted"), {}, true, true},
        {"hist-revert-copied", P::notice, 0, {}, text("hist.revertCopied"), {}, true, false},
        {"hist-saved-secure", P::error, 0, {}, text("hist.savedSecure"), {}, false, true},
        {"recording-toggle-timer", P::recording, 0.5f, 12.0, {}, {}, false, true},
        {"recording-toggle-near-limit",
         P::recording,
         0.5f,
         maxToggleSeconds - 10,
         {},
         {},
         false,
         true},
        {"processing", P::processing, 0, {}, {}, {}, false, true},
        {"error", P::error, 0, {}, {}, {}, false, true},
        {"error-message", P::error, 0, {}, text("fail.signIn"), {}, false, true},
        {"error-message-long", P::error, 0, {}, text("fail.micUnavailable"), {}, false, true},
    };
}

} // namespace

// Returns 0 when all pictures are written, else 1. Files finished before a failure stay in place.
int render(const QString& folder, double maxToggleSeconds, std::FILE* out, std::FILE* err)
{
    // One instant for the whole run, so the moving parts are caught at the same moment in each
    // picture.
    const QDateTime frozen = QDateTime::currentDateTimeUtc();
    const QList<Case> list = cases(maxToggleSeconds);
    if (const auto failure = makeFolder(folder)) {
        printLine(err, *failure);
        return 1;
    }
    const QDir dir(QFileInfo(folder).absoluteFilePath());
    for (const Case& c : list) {
        for (const Backdrop& backdrop : backdrops) {
            const QImage image = picture(c, backdrop, frozen, maxToggleSeconds);
            // Encoding to memory first keeps a failure to render apart from a failure to write,
            // and gives the byte count that the write is checked against.
            QByteArray png;
            QBuffer buffer(&png);
            buffer.open(QIODevice::WriteOnly);
            if (image.isNull() || !image.save(&buffer, "PNG") || png.isEmpty()) {
                printLine(err, QStringLiteral("렌더 실패: ") + c.name);
                return 1;
            }
            const QString path =
                dir.filePath(QStringLiteral("%1-%2.png").arg(c.name, QLatin1String(backdrop.name)));
            // QSaveFile writes to a temporary file and puts it in place on commit(), so a failed
            // write leaves an earlier picture of that name as it was.
            QSaveFile file(path);
            if (!file.open(QIODevice::WriteOnly) || file.write(png) != png.size() ||
                !file.commit()) {
                printLine(
                    err,
                    QStringLiteral("파일을 쓸 수 없습니다: %1: %2").arg(path, file.errorString()));
                return 1;
            }
            printLine(out, path);
        }
    }
    return 0;
}

} // namespace OverlayPreview

// Runs the rendering as a whole program and returns its exit code.
int runRenderOverlay(int& argc, char** argv, const QString& folder)
{
    // The pictures never need a display: render off screen unless told otherwise.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // Qt reads the platform choice while this is constructed, so the variable has to be set before
    // it.
    QApplication app(argc, argv);
    return OverlayPreview::render(folder, Settings::maxToggleSeconds.get());
}
