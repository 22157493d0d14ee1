#include "app/overlay/OverlayView.h"

#include "app/overlay/ImageBlur.h"
#include "app/overlay/PillSurface.h"
#include "app/overlay/PixelGrid.h"
#include "app/overlay/RecordingOverlay.h"
#include "app/shell/StringsBundle.h"
#include "core/overlay/RecordingClock.h"

#include <QCache>
#include <QFontDatabase>
#include <QFontMetricsF>
#include <QHash>
#include <QImageReader>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>
#include <QStaticText>
#include <QTextLayout>

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>

// Resources of a static library must be registered by hand, from the global namespace.
static void registerOverlayResources()
{
    Q_INIT_RESOURCE(overlay);
}

namespace {

constexpr double pi = std::numbers::pi;
constexpr double padding = 12; // left and right of the content
constexpr double spacing = 10; // between the items of the row
constexpr double orbSize = 30;
constexpr int barCount = 14;
constexpr double barWidth = 3;
constexpr double barSpacing = 3;
constexpr double barsWidth = barCount * barWidth + (barCount - 1) * barSpacing;
constexpr double iconSize = 18;   // the message symbol's box
constexpr double riseOffset = 14; // how far a hidden pill sinks
constexpr double popScaleFactor = 0.12;
constexpr double shakeAmplitude = 6;

QColor rgb(double r, double g, double b, double a = 1)
{
    return QColor::fromRgbF(float(r), float(g), float(b), float(a));
}

using Palette = QList<QColor>;

const Palette& spectrum()
{
    static const Palette p{rgb(0.2, 0.45, 1), rgb(0.6, 0.3, 1), rgb(1, 0.3, 0.65),
                           rgb(0.15, 0.85, 0.9)};
    return p;
}
const Palette& red()
{
    static const Palette p{rgb(1, 0.25, 0.25), rgb(1, 0.45, 0.3), rgb(0.9, 0.15, 0.3),
                           rgb(1, 0.35, 0.35)};
    return p;
}
const Palette& amber()
{
    static const Palette p{rgb(1, 0.62, 0.1), rgb(1, 0.8, 0.2), rgb(1, 0.45, 0.2),
                           rgb(0.95, 0.7, 0.35)};
    return p;
}

double lerp(double a, double b, double f)
{
    return a + (b - a) * f;
}

QColor mix(const QColor& a, const QColor& b, double f)
{
    return QColor::fromRgbF(
        float(lerp(a.redF(), b.redF(), f)), float(lerp(a.greenF(), b.greenF(), f)),
        float(lerp(a.blueF(), b.blueF(), f)), float(lerp(a.alphaF(), b.alphaF(), f)));
}

Palette mix(const Palette& a, const Palette& b, double f)
{
    if (f <= 0)
        return a;
    if (f >= 1)
        return b;
    Palette out;
    for (qsizetype i = 0; i < a.size(); ++i)
        out << mix(a.at(i), b.at(i), f);
    return out;
}

// One family for Latin and Hangul alike keeps the weights and line heights of mixed texts
// even; the desktop's own font stands in where it is not installed.
QStringList fontFamilies()
{
    static const QStringList families = [] {
        const QString language = stringsBundle().preferredLocalizations().value(0);
        return QStringList{language == u"ja" ? QStringLiteral("Noto Sans CJK JP")
                                             : QStringLiteral("Noto Sans CJK KR"),
                           QFontDatabase::systemFont(QFontDatabase::GeneralFont).family()};
    }();
    return families;
}

QFont pillFont(int pixelSize, QFont::Weight weight)
{
    QFont font;
    font.setFamilies(fontFamilies());
    font.setPixelSize(pixelSize);
    font.setWeight(weight);
    font.setHintingPreference(QFont::PreferNoHinting);
    return font;
}

const QFont& messageFont()
{
    static const QFont f = pillFont(13, QFont::Medium);
    return f;
}
const QFont& clockFont(bool near)
{
    static const QFont normal = pillFont(13, QFont::Medium);
    static const QFont bold = pillFont(13, QFont::Bold);
    return near ? bold : normal;
}
const QFont& badgeFont()
{
    static const QFont f = pillFont(11, QFont::DemiBold);
    return f;
}

// Draws a line of text on a baseline. Shaped once and kept: the clock's digits and the badge
// come back every frame.
void drawLine(QPainter& p, const QPointF& baseline, const QString& text, const QFont& font)
{
    static QHash<QString, QStaticText> cache;
    const QString key = font.key() + u'\n' + text;
    auto it = cache.find(key);
    if (it == cache.end()) {
        if (cache.size() > 256)
            cache.clear();
        QStaticText line(text);
        line.setTextFormat(Qt::PlainText);
        line.setPerformanceHint(QStaticText::AggressiveCaching);
        it = cache.insert(key, line);
    }
    p.setFont(font);
    p.drawStaticText(QPointF(baseline.x(), baseline.y() - QFontMetricsF(font).ascent()), *it);
}

// The baseline that centres capitals and digits (and, near enough, Hangul) on centreY.
double baselineFor(const QFontMetricsF& fm, double centreY)
{
    return centreY + fm.capHeight() / 2;
}

// A symbol of the resources in one colour: white in the picture is the colour, black is cut
// out, as the shapes of filled symbols are.
QImage symbol(const QString& name, const QColor& color, double size, qreal scale)
{
    static QHash<QString, QImage> cache;
    const qreal dpr = std::ceil(scale * 4) / 4; // a pop or a fade reuses the nearest
    const QString key =
        QStringLiteral("%1 %2 %3 %4").arg(name).arg(color.rgba(), 0, 16).arg(size).arg(dpr);
    const auto hit = cache.constFind(key);
    if (hit != cache.constEnd())
        return *hit;
    if (cache.size() > 64)
        cache.clear();
    registerOverlayResources();
    QImageReader reader(QStringLiteral(":/overlay/icons/%1.svg").arg(name));
    const int pixels = std::max(1, static_cast<int>(std::lround(size * dpr)));
    reader.setScaledSize(QSize(pixels, pixels));
    QImage image = reader.read().convertToFormat(QImage::Format_ARGB32_Premultiplied);
    if (!image.isNull()) {
        for (int y = 0; y < image.height(); ++y) {
            auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
            for (int x = 0; x < image.width(); ++x) {
                // Premultiplied grey: red is coverage times lightness.
                const int a = qRed(line[x]) * color.alpha() / 255;
                line[x] = qRgba(color.red() * a / 255, color.green() * a / 255,
                                color.blue() * a / 255, a);
            }
        }
        image.setDevicePixelRatio(dpr);
    }
    cache.insert(key, image);
    return image;
}

// --- layout of the content row ---------------------------------------------------------

enum class Item { orb, bars, clock, badge, icon, message };

struct MessageText
{
    QStringList lines;
    double width = 0;
};

// Breaks a text into lines of at most `width`: between words, as Korean and English are set,
// and inside a word only when the word alone is too wide (as for texts without spaces).
QStringList wrapWords(const QString& text, double width, const QFontMetricsF& fm)
{
    QStringList lines;
    QString current;
    const auto breakWord = [&](const QString& word) {
        QTextLayout layout(word, messageFont());
        QTextOption option;
        option.setWrapMode(QTextOption::WrapAnywhere);
        layout.setTextOption(option);
        QStringList pieces;
        layout.beginLayout();
        for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
            line.setLineWidth(width);
            pieces << word.mid(line.textStart(), line.textLength());
        }
        layout.endLayout();
        return pieces;
    };
    for (const QString& paragraph : text.split(u'\n')) {
        for (const QString& word : paragraph.split(u' ', Qt::SkipEmptyParts)) {
            const QString candidate = current.isEmpty() ? word : current + u' ' + word;
            if (fm.horizontalAdvance(candidate) <= width) {
                current = candidate;
                continue;
            }
            if (!current.isEmpty())
                lines << current;
            current = word;
            if (fm.horizontalAdvance(word) > width) {
                QStringList pieces = breakWord(word);
                current = pieces.isEmpty() ? QString() : pieces.takeLast();
                lines << pieces;
            }
        }
        lines << current;
        current.clear();
    }
    return lines;
}

// One line at its natural width when it fits; otherwise at most two lines wrapped in the
// wrap width, the second cut short with an ellipsis when the text goes on.
MessageText layoutMessage(const QString& text, double available)
{
    const QFontMetricsF fm(messageFont());
    const double natural = fm.horizontalAdvance(text);
    if (!text.contains(u'\n') && natural <= available)
        return {{text}, std::ceil(natural)};

    const double width = OverlayView::messageWrapWidth;
    const QStringList lines = wrapWords(text, width, fm);
    MessageText out;
    out.width = width;
    if (lines.size() <= 2) {
        out.lines = lines;
    } else {
        out.lines << lines.first();
        out.lines << fm.elidedText(lines.mid(1).join(u' '), Qt::ElideRight, width);
    }
    return out;
}

struct ClockText
{
    QString label;
    bool near = false;
};

double clockWidth(const ClockText& clock)
{
    const QFontMetricsF fm(clockFont(clock.near));
    double digit = 0;
    for (char c = '0'; c <= '9'; ++c)
        digit = std::max(digit, fm.horizontalAdvance(QChar::fromLatin1(c)));
    double width = 0;
    for (QChar c : clock.label)
        width += c.isDigit() ? digit : fm.horizontalAdvance(c);
    return std::ceil(width);
}

constexpr double badgePadH = 7;
constexpr double badgePadV = 2;
constexpr double badgeIconGap = 3;

double badgeIconSize()
{
    return 12;
}

QSizeF badgeSize(const QString& text, bool command)
{
    const QFontMetricsF fm(badgeFont());
    double w = fm.horizontalAdvance(text);
    if (command)
        w += badgeIconSize() + badgeIconGap;
    return QSizeF(std::ceil(w) + 2 * badgePadH, std::ceil(fm.height()) + 2 * badgePadV);
}

// --- the content of one look -------------------------------------------------------------

struct Row
{
    struct Entry
    {
        Item item;
        double width;
        double centre = 0; // from the pill's centre
    };
    std::vector<Entry> entries;
    double width = 0; // of the content, without padding
    bool message = false;
    MessageText text;
    ClockText clock;
    QString badge;

    const Entry* find(Item item) const
    {
        for (const Entry& e : entries)
            if (e.item == item)
                return &e;
        return nullptr;
    }
};

Row buildRow(OverlayPhase phase, const std::optional<QString>& message,
             const std::optional<QString>& badge, bool isCommand,
             const std::optional<QDateTime>& timerStart, double maxDuration, const QDateTime& date)
{
    Row row;
    const bool messageLayout =
        (phase == OverlayPhase::error || phase == OverlayPhase::notice) && message;
    if (messageLayout) {
        row.message = true;
        const double available = RecordingOverlay::panelWidth - 2 * padding - iconSize - spacing;
        row.text = layoutMessage(*message, available);
        row.entries.push_back({Item::icon, iconSize});
        row.entries.push_back({Item::message, row.text.width});
    } else {
        row.entries.push_back({Item::orb, orbSize});
        row.entries.push_back({Item::bars, barsWidth});
        if (phase == OverlayPhase::recording && timerStart) {
            const double elapsed = timerStart->msecsTo(date) / 1000.0;
            row.clock = {RecordingClock::label(elapsed),
                         RecordingClock::nearLimit(elapsed, maxDuration)};
            row.entries.push_back({Item::clock, clockWidth(row.clock)});
        }
        if (badge) {
            row.badge = *badge;
            row.entries.push_back({Item::badge, badgeSize(*badge, isCommand).width()});
        }
    }
    for (const auto& e : row.entries)
        row.width += e.width;
    row.width += spacing * double(row.entries.size() - 1);
    double x = -row.width / 2;
    for (auto& e : row.entries) {
        e.centre = x + e.width / 2;
        x += e.width + spacing;
    }
    return row;
}

} // namespace

// --- animated values ---------------------------------------------------------------------

double OverlayView::Tween::value(double now) const
{
    if (!animation.animated())
        return to;
    return lerp(from, to, animation.progress(now - start));
}

bool OverlayView::Tween::running(double now) const
{
    return animation.animated() && now - start < animation.settleTime();
}

void OverlayView::Tween::retarget(double now, double target, const OverlayAnimation& a)
{
    from = value(now);
    to = target;
    start = now;
    animation = a;
}

// --- the view ------------------------------------------------------------------------------

OverlayView::OverlayView(std::shared_ptr<OverlayModel> model, std::optional<QDateTime> frozenDate,
                         QWidget* parent)
    : QWidget(parent)
    , model_(std::move(model))
    , frozenDate(std::move(frozenDate))
{
    clock.start();
    setAttribute(Qt::WA_TranslucentBackground);
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_NoSystemBackground);
    setAutoFillBackground(false);
    setFocusPolicy(Qt::NoFocus);
    resize(RecordingOverlay::panelWidth, RecordingOverlay::panelHeight);

    appear.to = model_->shown() ? 1 : 0;
    popScale.to = model_->pop() ? 1 : 0;
    shake.to = model_->shakes();
    levelShown.to = model_->level();
    transition.to = 1;
    committed = lookNow();

    const OverlayModel* m = model_.get();
    connect(m, &OverlayModel::shownChanged, this,
            [this] { animateScalar(appear, model_->shown() ? 1 : 0, model_->transaction()); });
    connect(m, &OverlayModel::popChanged, this,
            [this] { animateScalar(popScale, model_->pop() ? 1 : 0, model_->transaction()); });
    connect(m, &OverlayModel::shakesChanged, this,
            [this] { animateScalar(shake, model_->shakes(), model_->transaction()); });
    // The bars and the orb smooth the level themselves, whatever the change came with.
    connect(m, &OverlayModel::levelChanged, this, [this] {
        animateScalar(levelShown, model_->level(), OverlayAnimation::easeOut(0.08));
    });
    connect(m, &OverlayModel::phaseChanged, this, &OverlayView::lookChanged);
    connect(m, &OverlayModel::messageChanged, this, &OverlayView::lookChanged);

    frameTimer.setTimerType(Qt::PreciseTimer);
    frameTimer.setInterval(16);
    connect(&frameTimer, &QTimer::timeout, this, &OverlayView::tick);
    clockTimer.setSingleShot(true);
    clockTimer.setTimerType(Qt::PreciseTimer);
    connect(&clockTimer, &QTimer::timeout, this, &OverlayView::tick);
    scheduleTick();
}

OverlayView::~OverlayView() = default;

double OverlayView::now() const
{
    return frozenDate ? 0 : clock.nsecsElapsed() / 1e9;
}

QDateTime OverlayView::dateNow() const
{
    return frozenDate ? *frozenDate : QDateTime::currentDateTimeUtc();
}

OverlayView::Look OverlayView::lookNow() const
{
    return {model_->phase(),   model_->noticeOK, model_->isCommand,
            model_->message(), model_->badge,    model_->timerStart};
}

void OverlayView::animateScalar(Tween& tween, double target, const OverlayAnimation& animation)
{
    // Before the first drawing there is nothing on screen to animate from, except the
    // appearance itself, which starts from the hidden pill.
    const bool animate = !frozenDate && animation.animated() && (painted || &tween == &appear);
    tween.retarget(now(), target, animate ? animation : OverlayAnimation::none());
    if (!animate)
        tween.from = target;
    committed = lookNow();
    scheduleTick();
    if (!frameTimer.isActive()) // otherwise the next frame shows it
        refresh();
}

// Phase and message decide the layout. Changed under an animation, the old layout fades out
// while the new one fades in and the capsule's width follows; the changes of one
// transaction make one transition.
void OverlayView::lookChanged()
{
    const Look next = lookNow();
    const OverlayAnimation& animation = model_->transaction();
    const double t = now();
    if (next != committed) {
        if (painted && !frozenDate && animation.animated()) {
            if (!(transition.running(t) && transitionSerial == model_->transactionSerial())) {
                previous = committed;
                transition = Tween{0, 1, t, animation};
                transitionSerial = model_->transactionSerial();
            }
        } else {
            transition = Tween{1, 1, t, OverlayAnimation::none()};
        }
        committed = next;
    }
    scheduleTick();
    refresh();
}

bool OverlayView::paused() const
{
    const OverlayPhase phase = model_->phase();
    return frozenDate || model_->reduceMotion ||
           (phase != OverlayPhase::recording && phase != OverlayPhase::processing);
}

bool OverlayView::animating() const
{
    const double t = now();
    return appear.running(t) || popScale.running(t) || shake.running(t) || levelShown.running(t) ||
           transition.running(t);
}

// Every display frame while something moves; with motion at rest only the clock ticks, once
// a second counted from the recording's start.
void OverlayView::scheduleTick()
{
    if (frozenDate)
        return;
    if (!paused() || animating()) {
        // Fades, springs and shakes get every frame; the steady motion of bars, orb and
        // spinner (and the levels, which come 30 times a second) gets every other one, which
        // looks the same and costs half.
        const double t = now();
        const bool moving =
            appear.running(t) || popScale.running(t) || shake.running(t) || transition.running(t);
        const int interval = moving ? 16 : 33;
        if (frameTimer.interval() != interval)
            frameTimer.setInterval(interval);
        if (!frameTimer.isActive())
            frameTimer.start();
        return;
    }
    frameTimer.stop();
    if (model_->phase() == OverlayPhase::recording && model_->timerStart) {
        const qint64 ms = model_->timerStart->msecsTo(dateNow());
        const qint64 next = 1000 - ((ms % 1000) + 1000) % 1000;
        clockTimer.start(static_cast<int>(next) + 1);
    } else {
        clockTimer.stop();
    }
}

void OverlayView::tick()
{
    refresh();
    scheduleTick();
}

// Only the pill and its glow are drawn again, where they were and where they are now.
void OverlayView::refresh()
{
    const QRectF r = pillRect();
    const double reach = PillSurface::glowReach + 2;
    update((r | lastPillRect).adjusted(-reach, -reach, reach, reach).toAlignedRect());
    if (r != lastPillRect) {
        lastPillRect = r;
        Q_EMIT pillRectChanged();
    }
}

double OverlayView::timeOf(const QDateTime& date)
{
    constexpr double referenceDate = 978307200; // 2001-01-01 in Unix seconds
    const double seconds = date.toMSecsSinceEpoch() / 1000.0 - referenceDate;
    double t = std::fmod(seconds, 3600.0);
    if (t < 0)
        t += 3600;
    return t;
}

double OverlayView::amplitude(OverlayPhase phase, bool reduceMotion, double level, int i, double t)
{
    switch (phase) {
    case OverlayPhase::processing: {
        if (reduceMotion)
            return 0.15;
        const double w = std::max(std::sin(6 * t - 0.55 * i), 0.0);
        return 0.3 * w * w + 0.08;
    }
    case OverlayPhase::recording: {
        const double env = std::sin(i / 13.0 * pi);
        const double base = (0.65 * env + 0.35) * level;
        if (reduceMotion)
            return base;
        return std::min(0.06 * (std::sin(2.2 * t + 0.45 * i) + 1) +
                            (0.4 * std::sin(9 * t + 0.9 * i) + 0.6) * base,
                        1.0);
    }
    default:
        return 0.08;
    }
}

double OverlayView::orbScale(OverlayPhase phase, bool reduceMotion, double level, double t)
{
    switch (phase) {
    case OverlayPhase::processing:
        return 0.72;
    case OverlayPhase::recording:
        return level * 0.32 + 0.78 + (reduceMotion ? 0 : 0.04 * std::sin(2.2 * t));
    default:
        return 0.85;
    }
}

namespace {

const Palette& paletteOf(OverlayPhase phase, bool noticeOK, bool isCommand)
{
    switch (phase) {
    case OverlayPhase::notice:
        return noticeOK ? spectrum() : amber();
    case OverlayPhase::error:
        return red();
    default:
        return isCommand ? amber() : spectrum();
    }
}

double borderWidthOf(OverlayPhase phase, bool contrast)
{
    return phase == OverlayPhase::processing || contrast ? 2 : 1.2;
}

double borderOpacityOf(OverlayPhase phase, bool contrast)
{
    return phase == OverlayPhase::processing || contrast ? 1 : 0.7;
}

// The orb's softened disc for one palette, its sweep starting at 0 degrees: blurring is the
// costly part, so it is done once and the disc is drawn turned as the sweep turns.
constexpr double orbMargin = 9;

QImage orbDisc(const Palette& colors, double pixelsPerPoint)
{
    static QCache<QString, QImage> cache(8);
    QString key = QString::number(pixelsPerPoint);
    for (const QColor& c : colors)
        key += u' ' + QString::number(c.rgba(), 16);
    if (QImage* hit = cache.object(key))
        return *hit;
    const double box = orbSize + 2 * orbMargin;
    const int pixels = static_cast<int>(std::ceil(box * pixelsPerPoint));
    QImage disc(QSize(pixels, pixels), QImage::Format_ARGB32_Premultiplied);
    disc.fill(Qt::transparent);
    {
        QPainter d(&disc);
        d.setRenderHint(QPainter::Antialiasing);
        d.scale(pixelsPerPoint, pixelsPerPoint);
        const QPointF c(box / 2, box / 2);
        d.setPen(Qt::NoPen);
        d.setBrush(PillSurface::sweep(c, 0, colors));
        d.drawEllipse(c, orbSize / 2, orbSize / 2);
    }
    ImageBlur::blur(disc, 3 * pixelsPerPoint);
    cache.insert(key, new QImage(disc));
    return disc;
}

// The orb's highlight, up and to the left: white fading to clear.
QImage orbShine(double pixelsPerPoint)
{
    static QCache<double, QImage> cache(4);
    if (QImage* hit = cache.object(pixelsPerPoint))
        return *hit;
    const int pixels = static_cast<int>(std::ceil(orbSize * pixelsPerPoint));
    QImage image(QSize(pixels, pixels), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    {
        QPainter d(&image);
        d.setRenderHint(QPainter::Antialiasing);
        d.scale(pixelsPerPoint, pixelsPerPoint);
        QRadialGradient shine(QPointF(0.38 * orbSize, 0.32 * orbSize), 14);
        shine.setColorAt(0, rgb(1, 1, 1, 0.55));
        shine.setColorAt(1, rgb(1, 1, 1, 0));
        d.setPen(Qt::NoPen);
        d.setBrush(shine);
        d.drawEllipse(QRectF(0, 0, orbSize, orbSize));
    }
    cache.insert(pixelsPerPoint, new QImage(image));
    return image;
}

// The spinner of the processing look at rest: an arc of 0.65 of a turn from the right,
// clockwise, in the palette's sweep.
constexpr double ringBox = 40;

QImage orbRing(const Palette& colors, double pixelsPerPoint)
{
    static QCache<QString, QImage> cache(4);
    QString key = QString::number(pixelsPerPoint);
    for (const QColor& c : colors)
        key += u' ' + QString::number(c.rgba(), 16);
    if (QImage* hit = cache.object(key))
        return *hit;
    const int pixels = static_cast<int>(std::ceil(ringBox * pixelsPerPoint));
    QImage image(QSize(pixels, pixels), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    {
        QPainter d(&image);
        d.setRenderHint(QPainter::Antialiasing);
        d.scale(pixelsPerPoint, pixelsPerPoint);
        d.translate(ringBox / 2, ringBox / 2);
        QPen pen(QBrush(PillSurface::sweep(QPointF(0, 0), 0, colors)), 2.5);
        pen.setCapStyle(Qt::RoundCap);
        d.setPen(pen);
        d.setBrush(Qt::NoBrush);
        d.drawArc(QRectF(-17, -17, 34, 34), 0, -static_cast<int>(0.65 * 360 * 16));
    }
    cache.insert(key, new QImage(image));
    return image;
}

void drawOrb(QPainter& p, const QPointF& centre, double scale, const Palette& colors, double spin,
             double ringOpacity)
{
    p.save();
    p.translate(centre);
    p.scale(scale, scale);
    // The pictures are made at the next half pixel per point above what the screen needs, so
    // a breathing orb reuses them; their clear margins need no antialiased edges.
    const double finest = std::ceil(PixelGrid::deviceScale(p) * 2) / 2;
    p.setRenderHint(QPainter::Antialiasing, false);
    p.setRenderHint(QPainter::SmoothPixmapTransform);

    // The glowing disc: a turning sweep of the palette, softened.
    const double box = orbSize + 2 * orbMargin;
    p.save();
    p.rotate(1.5 * spin);
    p.drawImage(QRectF(-box / 2, -box / 2, box, box), orbDisc(colors, finest));
    p.restore();

    p.drawImage(QRectF(-orbSize / 2, -orbSize / 2, orbSize, orbSize), orbShine(finest));

    if (ringOpacity > 0) {
        p.save();
        p.rotate(spin);
        p.setOpacity(p.opacity() * ringOpacity);
        p.drawImage(QRectF(-ringBox / 2, -ringBox / 2, ringBox, ringBox), orbRing(colors, finest));
        p.restore();
    }
    p.restore();
}

// The bars are drawn straight into pixels: fourteen small antialiased shapes a frame are
// what the raster engine is slowest at.
void paintBarPixels(QImage& image, const QPointF& offset, double scale, double centreY,
                    const Palette& colors, const std::array<double, barCount>& amplitudes)
{
    const double radius = barWidth / 2 * scale;
    auto* bits = reinterpret_cast<QRgb*>(image.bits());
    const int stride = image.bytesPerLine() / 4;
    for (int i = 0; i < barCount; ++i) {
        const double h = (std::clamp(amplitudes[i], 0.0, 1.0) * 24 + 4) * scale;
        const double axisX = offset.x() + (i * (barWidth + barSpacing) + barWidth / 2) * scale;
        const double top = offset.y() + centreY * scale - h / 2;
        const double bottom = top + h;
        const int x0 = std::max(0, static_cast<int>(std::floor(axisX - radius)));
        const int x1 = std::min(image.width() - 1, static_cast<int>(std::ceil(axisX + radius)));
        const int y0 = std::max(0, static_cast<int>(std::floor(top)));
        const int y1 = std::min(image.height() - 1, static_cast<int>(std::ceil(bottom)));
        for (int y = y0; y <= y1; ++y) {
            const double py = y + 0.5;
            // The bar's gradient runs from its bottom to its top through the palette.
            const double u = std::clamp((bottom - py) / h, 0.0, 1.0) * double(colors.size() - 1);
            const qsizetype k = std::min<qsizetype>(static_cast<qsizetype>(u), colors.size() - 2);
            const QColor c = mix(colors.at(k), colors.at(k + 1), u - double(k));
            const double dy = std::max({top + radius - py, py - (bottom - radius), 0.0});
            for (int x = x0; x <= x1; ++x) {
                const double dx = x + 0.5 - axisX;
                const double coverage =
                    std::clamp(radius - std::sqrt(dx * dx + dy * dy) + 0.5, 0.0, 1.0);
                if (coverage <= 0)
                    continue;
                const int a = static_cast<int>(std::lround(coverage * 255));
                bits[y * stride + x] =
                    qRgba(c.red() * a / 255, c.green() * a / 255, c.blue() * a / 255, a);
            }
        }
    }
}

void drawBars(QPainter& p, double left, double centreY, const Palette& colors,
              const std::array<double, barCount>& amplitudes)
{
    const double rowHeight = 28;
    const QPointF topLeft(left, centreY - rowHeight / 2);
    if (const auto at = PixelGrid::place(p, topLeft, 0)) {
        QImage image(QSize(static_cast<int>(std::ceil(at->offset.x() + barsWidth * at->scale)) + 1,
                           static_cast<int>(std::ceil(at->offset.y() + rowHeight * at->scale)) + 1),
                     QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        const int opacity = static_cast<int>(std::lround(p.opacity() * 255));
        paintBarPixels(image, at->offset, at->scale, rowHeight / 2, colors, amplitudes);
        p.save();
        p.setOpacity(opacity / 255.0);
        PixelGrid::blit(p, *at, image);
        p.restore();
        return;
    }
    p.save();
    p.setPen(Qt::NoPen);
    for (int i = 0; i < barCount; ++i) {
        const double h = std::clamp(amplitudes[i], 0.0, 1.0) * 24 + 4;
        const QRectF bar(left + i * (barWidth + barSpacing), centreY - h / 2, barWidth, h);
        QLinearGradient fill(bar.bottomLeft(), bar.topLeft());
        for (qsizetype c = 0; c < colors.size(); ++c)
            fill.setColorAt(double(c) / double(colors.size() - 1), colors.at(c));
        QPainterPath capsule;
        capsule.addRoundedRect(bar, barWidth / 2, barWidth / 2);
        p.fillPath(capsule, fill);
    }
    p.restore();
}

void paintClock(QPainter& p, double left, double centreY, const ClockText& clock)
{
    const QFont& font = clockFont(clock.near);
    const QFontMetricsF fm(font);
    double digit = 0;
    for (char c = '0'; c <= '9'; ++c)
        digit = std::max(digit, fm.horizontalAdvance(QChar::fromLatin1(c)));
    p.save();
    p.setFont(font);
    p.setPen(clock.near ? rgb(1, 0.45, 0.35) : rgb(1, 1, 1, 0.85));
    const double baseline = baselineFor(fm, centreY);
    double x = left;
    // Digits in cells of one width, so the label does not jitter as the seconds change.
    for (QChar c : clock.label) {
        const double advance = fm.horizontalAdvance(c);
        const double cell = c.isDigit() ? digit : advance;
        drawLine(p, QPointF(x + (cell - advance) / 2, baseline), QString(c), font);
        x += cell;
    }
    p.restore();
}

// The label changes once a second; in between it is copied.
void drawClock(QPainter& p, double left, double centreY, const ClockText& clock)
{
    const double h = QFontMetricsF(clockFont(clock.near)).height();
    const QRectF bounds(left - 2, centreY - h, clockWidth(clock) + 4, 2 * h);
    PixelGrid::drawCached(p, QStringLiteral("clock %1 %2").arg(clock.label).arg(clock.near), bounds,
                          [&](QPainter& q) { paintClock(q, left, centreY, clock); });
}

void paintBadge(QPainter& p, double left, double centreY, const QString& text, bool command)
{
    const QSizeF size = badgeSize(text, command);
    const QRectF box(left, centreY - size.height() / 2, size.width(), size.height());
    p.save();
    QPainterPath capsule;
    capsule.addRoundedRect(box, box.height() / 2, box.height() / 2);
    p.fillPath(capsule, command ? rgb(1, 0.62, 0.1, 0.22) : rgb(1, 1, 1, 0.12));
    const QColor ink = command ? rgb(1, 0.8, 0.35) : rgb(1, 1, 1, 0.75);
    double x = left + badgePadH;
    if (command) {
        const double s = badgeIconSize();
        p.drawImage(QRectF(x, centreY - s / 2, s, s),
                    symbol(QStringLiteral("command"), ink, s, PixelGrid::deviceScale(p)));
        x += s + badgeIconGap;
    }
    const QFontMetricsF fm(badgeFont());
    p.setFont(badgeFont());
    p.setPen(ink);
    drawLine(p, QPointF(x, baselineFor(fm, centreY)), text, badgeFont());
    p.restore();
}

void drawBadge(QPainter& p, double left, double centreY, const QString& text, bool command)
{
    const QSizeF size = badgeSize(text, command);
    const QRectF bounds(left - 1, centreY - size.height() / 2 - 1, size.width() + 2,
                        size.height() + 2);
    PixelGrid::drawCached(p, QStringLiteral("badge %1 %2").arg(text).arg(command), bounds,
                          [&](QPainter& q) { paintBadge(q, left, centreY, text, command); });
}

void drawMessageIcon(QPainter& p, const QPointF& centre, OverlayPhase phase, bool noticeOK)
{
    QString name;
    QColor color;
    if (phase == OverlayPhase::error) {
        name = QStringLiteral("warning");
        color = rgb(1, 0.55, 0.45);
    } else if (noticeOK) {
        name = QStringLiteral("check");
        color = rgb(0.45, 0.9, 0.55);
    } else {
        name = QStringLiteral("question");
        color = rgb(1, 0.75, 0.3);
    }
    const QRectF box(centre.x() - iconSize / 2, centre.y() - iconSize / 2, iconSize, iconSize);
    p.drawImage(box, symbol(name, color, iconSize, PixelGrid::deviceScale(p)));
}

double lineHeight(const QFontMetricsF& fm)
{
    // Wide-script fonts carry generous line gaps; two lines must sit well inside the pill.
    return std::min(fm.lineSpacing(), fm.height() * 0.9);
}

void drawMessage(QPainter& p, double left, double centreY, const MessageText& text)
{
    const QFontMetricsF fm(messageFont());
    p.save();
    p.setFont(messageFont());
    p.setPen(Qt::white);
    const double step = lineHeight(fm);
    const double first = centreY - step * double(text.lines.size() - 1) / 2;
    for (qsizetype i = 0; i < text.lines.size(); ++i)
        drawLine(p, QPointF(left, baselineFor(fm, first + step * double(i))), text.lines.at(i),
                 messageFont());
    p.restore();
}

} // namespace

OverlayView::Layout OverlayView::layout() const
{
    const Row row = buildRow(model_->phase(), model_->message(), model_->badge, model_->isCommand,
                             model_->timerStart, model_->maxDuration, dateNow());
    Layout out;
    out.pillWidth = row.width + 2 * padding;
    out.messageLayout = row.message;
    out.messageLines = row.text.lines;
    out.messageWidth = row.text.width;
    out.clock = row.find(Item::clock) != nullptr;
    out.badge = row.find(Item::badge) != nullptr;
    return out;
}

QRectF OverlayView::pillRectAt(double t, double width) const
{
    const double a = appear.value(t);
    const double offset = model_->reduceMotion ? 0 : (1 - a) * riseOffset;
    const double scale = 1 + popScaleFactor * popScale.value(t);
    const double shift = shakeAmplitude * std::sin(shake.value(t) * 6 * pi);
    const QPointF centre(this->width() / 2.0 + shift, height() / 2.0 + offset);
    return QRectF(centre.x() - width * scale / 2, centre.y() - pillHeight * scale / 2,
                  width * scale, pillHeight * scale);
}

QRectF OverlayView::pillRect() const
{
    const double t = now();
    const QDateTime date = dateNow();
    const Look to = lookNow();
    const auto widthOf = [&](const Look& look) {
        return buildRow(look.phase, look.message, look.badge, look.isCommand, look.timerStart,
                        model_->maxDuration, date)
                   .width +
               2 * padding;
    };
    const double f = std::clamp(transition.value(t), 0.0, 1.0);
    const double w = f < 1 ? lerp(widthOf(previous), widthOf(to), f) : widthOf(to);
    return pillRectAt(t, w);
}

void OverlayView::paintEvent(QPaintEvent*)
{
    painted = true;
    QPainter painter(this);
    const double opacity = std::clamp(appear.value(now()), 0.0, 1.0);
    if (opacity <= 0)
        return;
    if (opacity >= 1) {
        paintPill(painter);
        return;
    }
    // Fading, the pill is one layer: its parts must not show through each other.
    const qreal dpr = devicePixelRatioF();
    QImage layer(size() * dpr, QImage::Format_ARGB32_Premultiplied);
    layer.setDevicePixelRatio(dpr);
    layer.fill(Qt::transparent);
    {
        QPainter lp(&layer);
        paintPill(lp);
    }
    painter.setOpacity(opacity);
    PixelGrid::inBands(painter, QRectF(rect()), [&] { painter.drawImage(QPointF(0, 0), layer); });
}

void OverlayView::paintPill(QPainter& p)
{
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    const double now = this->now();
    const QDateTime date = dateNow();
    const double t = timeOf(date);
    const bool reduceMotion = model_->reduceMotion;
    const double level = levelShown.value(now);

    const Look to = lookNow();
    const double f = std::clamp(transition.value(now), 0.0, 1.0);
    const Look from = f < 1 ? previous : to;
    const auto rowOf = [&](const Look& look) {
        return buildRow(look.phase, look.message, look.badge, look.isCommand, look.timerStart,
                        model_->maxDuration, date);
    };
    const Row rowTo = rowOf(to);
    const Row rowFrom = f < 1 ? rowOf(from) : rowTo;

    const Palette colors = mix(paletteOf(from.phase, from.noticeOK, from.isCommand),
                               paletteOf(to.phase, to.noticeOK, to.isCommand), f);
    const double spin =
        reduceMotion ? 0 : std::fmod(t * (to.phase == OverlayPhase::processing ? 200 : 40), 360);

    const double width = lerp(rowFrom.width, rowTo.width, f) + 2 * padding;
    const QRectF pill = pillRectAt(now, width);
    const double scale = pill.height() / pillHeight;

    // Drawn about the pill's centre at its natural size, then scaled for the pop.
    p.save();
    p.translate(pill.center());
    p.scale(scale, scale);
    const QRectF local(-width / 2, -pillHeight / 2, width, pillHeight);

    const bool contrast = model_->increaseContrast;
    PillSurface::Style style;
    style.colors = colors;
    style.spin = spin;
    style.borderWidth =
        lerp(borderWidthOf(from.phase, contrast), borderWidthOf(to.phase, contrast), f);
    style.borderOpacity =
        lerp(borderOpacityOf(from.phase, contrast), borderOpacityOf(to.phase, contrast), f);
    style.opaque = model_->reduceTransparency;
    PillSurface::paintBackground(p, local, style);

    // While the capsule widens or narrows, an item fading in or out stays inside it.
    p.save();
    QPainterPath inside;
    inside.addRoundedRect(local, pillHeight / 2, pillHeight / 2);
    p.setClipPath(inside, Qt::IntersectClip);

    // Each item of either layout, where it stands in both, or fading where it is in one.
    const auto place = [&](Item item) -> std::optional<std::pair<double, double>> {
        const Row::Entry* a = rowFrom.find(item);
        const Row::Entry* b = rowTo.find(item);
        if (a && b)
            return std::pair{lerp(a->centre, b->centre, f), 1.0};
        if (b)
            return std::pair{b->centre, f};
        if (a)
            return std::pair{a->centre, 1 - f};
        return std::nullopt;
    };
    const Row& textRow = rowTo.find(Item::message) ? rowTo : rowFrom;
    const Look& textLook = rowTo.find(Item::message) ? to : from;
    const double baseOpacity = p.opacity();
    const auto withOpacity = [&](double o, auto draw) {
        if (o <= 0)
            return;
        p.setOpacity(baseOpacity * o);
        draw();
        p.setOpacity(baseOpacity);
    };

    if (const auto at = place(Item::orb)) {
        const double s = lerp(orbScale(from.phase, reduceMotion, level, t),
                              orbScale(to.phase, reduceMotion, level, t), f);
        const double ring = (from.phase == OverlayPhase::processing ? 1 - f : 0) +
                            (to.phase == OverlayPhase::processing ? f : 0);
        const double reach = (orbSize / 2 + orbMargin) * std::max(s, 1.2);
        const QRectF bounds(at->first - reach, -reach, 2 * reach, 2 * reach);
        withOpacity(at->second, [&] {
            PixelGrid::inBands(p, bounds,
                               [&] { drawOrb(p, QPointF(at->first, 0), s, colors, spin, ring); });
        });
    }
    if (const auto at = place(Item::bars)) {
        std::array<double, barCount> amplitudes{};
        for (int i = 0; i < barCount; ++i)
            amplitudes[i] = lerp(amplitude(from.phase, reduceMotion, level, i, t),
                                 amplitude(to.phase, reduceMotion, level, i, t), f);
        withOpacity(at->second,
                    [&] { drawBars(p, at->first - barsWidth / 2, 0, colors, amplitudes); });
    }
    if (const auto at = place(Item::clock)) {
        const Row& r = rowTo.find(Item::clock) ? rowTo : rowFrom;
        withOpacity(at->second,
                    [&] { drawClock(p, at->first - r.find(Item::clock)->width / 2, 0, r.clock); });
    }
    if (const auto at = place(Item::badge)) {
        const bool inTo = rowTo.find(Item::badge);
        const Row& r = inTo ? rowTo : rowFrom;
        const bool command = inTo ? to.isCommand : from.isCommand;
        withOpacity(at->second, [&] {
            drawBadge(p, at->first - r.find(Item::badge)->width / 2, 0, r.badge, command);
        });
    }
    if (const auto at = place(Item::icon)) {
        withOpacity(at->second, [&] {
            drawMessageIcon(p, QPointF(at->first, 0), textLook.phase, textLook.noticeOK);
        });
    }
    if (const auto at = place(Item::message)) {
        withOpacity(at->second, [&] {
            drawMessage(p, at->first - textRow.find(Item::message)->width / 2, 0, textRow.text);
        });
    }

    p.restore();

    PillSurface::paintBorder(p, local, style);
    p.restore();
}
