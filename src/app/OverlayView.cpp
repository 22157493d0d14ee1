/*
 * Paints the recording pill from a shared model and animates its changes. Model signals either
 * retarget a tween or, for phase and message, start a cross-fade from the old look to the new one;
 * a frame timer then repaints while something moves, and painting reads the tweens at the current
 * time. One row builder measures the content for the layout report, the pill rectangle and the
 * drawing, so these agree on widths. With a frozen date the view's time stands at zero, the timers
 * stay off and changes land at once, which makes a picture repeatable.
 */
#include "app/OverlayView.h"

#include "app/ImageBlur.h"
#include "app/PillSurface.h"
#include "app/RecordingOverlay.h"
#include "app/StringsBundle.h"
#include "core/RecordingClock.h"

#include <QFontDatabase>
#include <QFontMetricsF>
#include <QHash>
#include <QImageReader>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>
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
// Fourteen bars with thirteen gaps between them: 14 * 3 + 13 * 3 = 81.
constexpr double barsWidth = barCount * barWidth + (barCount - 1) * barSpacing;
constexpr double iconSize = 18;   // the message symbol's box
constexpr double riseOffset = 14; // how far a hidden pill sinks
// At full pop the pill is drawn at 1.12 times its size.
constexpr double popScaleFactor = 0.12;
constexpr double shakeAmplitude = 6;

QColor rgb(double r, double g, double b, double a = 1)
{
    return QColor::fromRgbF(float(r), float(g), float(b), float(a));
}

using Palette = QList<QColor>;

// The three palettes hold four colours apiece. The palette mix pairs them by index, so one with a
// different count could not be blended with the others.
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

// Blends colour by colour and assumes b has at least as many entries as a. At or beyond either end
// the palette itself is returned, so an f outside 0 to 1 does not push channels out of range.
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
    // Built on the first call and kept, so a language chosen later does not change the fonts of a
    // running process. Japanese gets its own family because many Han characters share a code point
    // with Korean but are drawn differently.
    static const QStringList families = [] {
        const QString language = stringsBundle().preferredLocalizations().value(0);
        return QStringList{language == u"ja" ? QStringLiteral("Noto Sans CJK JP")
                                             : QStringLiteral("Noto Sans CJK KR"),
                           QFontDatabase::systemFont(QFontDatabase::GeneralFont).family()};
    }();
    return families;
}

// Sizes are in pixels, not points, to stay in proportion to the pill's fixed measures. Without
// hinting, glyph widths are not forced to whole pixels, which suits text that is scaled by
// fractions during the pop.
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
// The bold face has other widths than the normal one, so measuring and drawing a label must pass
// the same flag.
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

// The baseline that centres capitals and digits (and, near enough, Hangul) on centreY.
double baselineFor(const QFontMetricsF& fm, double centreY)
{
    // With a cap height of 10 and a centre of 0 the baseline lies at 5, so capitals reach from -5
    // to 5.
    return centreY + fm.capHeight() / 2;
}

// A symbol of the resources in one colour: white in the picture is the colour, black is cut
// out, as the shapes of filled symbols are.
QImage symbol(const QString& name, const QColor& color, double size, qreal dpr)
{
    // Entries are never dropped, so callers should keep to a few fixed colours and sizes. There is
    // no lock either: calls must come from one thread.
    static QHash<QString, QImage> cache;
    const QString key =
        QStringLiteral("%1 %2 %3 %4").arg(name).arg(color.rgba(), 0, 16).arg(size).arg(dpr);
    const auto hit = cache.constFind(key);
    if (hit != cache.constEnd())
        return *hit;
    // Must run before the reader opens its path, or a statically linked build would find no
    // picture there.
    registerOverlayResources();
    QImageReader reader(QStringLiteral(":/overlay/icons/%1.svg").arg(name));
    // Rendered at device pixels: a size of 18 at a ratio of 1.5 gives 27. The lower bound of 1
    // avoids an empty size.
    const int pixels = std::max(1, static_cast<int>(std::lround(size * dpr)));
    reader.setScaledSize(QSize(pixels, pixels));
    QImage image = reader.read().convertToFormat(QImage::Format_ARGB32_Premultiplied);
    if (!image.isNull()) {
        for (int y = 0; y < image.height(); ++y) {
            auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
            for (int x = 0; x < image.width(); ++x) {
                // Premultiplied grey: red is coverage times lightness.
                const int a = qRed(line[x]) * color.alpha() / 255;
                // The channels are multiplied by a because the format is premultiplied. A red of
                // 128 tinted with an opaque colour whose red is 255 gives a = 128 and a red of
                // 128; black gives a = 0, a transparent pixel.
                line[x] = qRgba(color.red() * a / 255, color.green() * a / 255,
                                color.blue() * a / 255, a);
            }
        }
        // Makes the picture count as its logical size again, although it holds more pixels on a
        // dense screen.
        image.setDevicePixelRatio(dpr);
    }
    // A failed read is stored too, as a null image, so a missing picture is not looked for again
    // on every frame.
    cache.insert(key, image);
    return image;
}

// --- layout of the content row ---------------------------------------------------------

enum class Item { orb, bars, clock, badge, icon, message };

// The width is that of the block, not of the longest line: the natural width for a single line,
// the full wrap width once the text is wrapped.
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
    // Splits one word at the points where the text layout fills the width. It measures with the
    // message font, so fm must belong to that font as well, or the pieces would not match the
    // other widths.
    const auto breakWord = [&](const QString& word) {
        QTextLayout layout(word, messageFont());
        QTextOption option;
        option.setWrapMode(QTextOption::WrapAnywhere);
        layout.setTextOption(option);
        QStringList pieces;
        layout.beginLayout();
        for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
            // The line has no length until its width is set, so this must come before the text
            // range is read.
            line.setLineWidth(width);
            pieces << word.mid(line.textStart(), line.textLength());
        }
        layout.endLayout();
        return pieces;
    };
    // Each paragraph adds at least one line, even an empty one, so the result is never empty and
    // the caller may take its first line. Runs of spaces shrink to one.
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
            // An over-wide word gives up its full pieces as lines, but the last piece stays
            // current so that the next word can join it. Pieces a, b and c add the lines a and b
            // and leave c open.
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
    // A line break forces the wrapped form even when the text is short. The width is rounded up so
    // that the box is not a fraction narrower than its text.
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
        // Everything after the first line is joined again with spaces before it is cut. Three
        // short lines "one", "two", "three" become "one" and "two three", with no ellipsis if that
        // fits.
        out.lines << fm.elidedText(lines.mid(1).join(u' '), Qt::ElideRight, width);
    }
    return out;
}

struct ClockText
{
    QString label;
    bool near = false;
};

// Counts each digit as wide as the widest one, so the pill keeps its width while the digits
// change. The drawing code uses the same cells; a change here must be made there too.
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

// A text 30.4 wide gives 31 + 14 = 45. As a command it gains 12 for the symbol and 3 for the gap:
// 45.4, rounded up to 46, plus 14 makes 60.
QSizeF badgeSize(const QString& text, bool command)
{
    const QFontMetricsF fm(badgeFont());
    double w = fm.horizontalAdvance(text);
    if (command)
        w += badgeIconSize() + badgeIconGap;
    return QSizeF(std::ceil(w) + 2 * badgePadH, std::ceil(fm.height()) + 2 * badgePadV);
}

} // namespace

// --- the content of one look -------------------------------------------------------------

namespace {

// The measured content of one look. Centres are relative to the pill's centre, so two rows of
// different width can be blended item by item during a transition.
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

    // Gives null when the look lacks the item, which is how the painter tells what has to fade.
    // The pointer refers into the entries and lasts only as long as the row is unchanged.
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
    // An error or notice without a message falls through to the row with orb and bars.
    const bool messageLayout =
        (phase == OverlayPhase::error || phase == OverlayPhase::notice) && message;
    if (messageLayout) {
        row.message = true;
        // What the panel leaves for text after both paddings, the symbol and one gap: its width
        // less 24 + 18 + 10 = 52.
        const double available = RecordingOverlay::panelWidth - 2 * padding - iconSize - spacing;
        row.text = layoutMessage(*message, available);
        row.entries.push_back({Item::icon, iconSize});
        row.entries.push_back({Item::message, row.text.width});
    } else {
        row.entries.push_back({Item::orb, orbSize});
        row.entries.push_back({Item::bars, barsWidth});
        // The clock needs both the recording phase and a start time; a start time kept into
        // another phase shows nothing.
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
    // Both branches add at least two entries, so the number of gaps is never negative. Orb and
    // bars alone give 30 + 81 + 10 = 121.
    row.width += spacing * double(row.entries.size() - 1);
    // Lays the items out from the left edge. For a width of 121, x starts at -60.5, the orb's
    // centre is -45.5, x moves on to -20.5 and the bars' centre is 20.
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
    // Without an animation the target holds at once, whatever from and start say. The result is
    // not limited to the span between from and to here; callers that need 0 to 1 clamp it.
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
    // Has to be read before the other fields change, since it is worked out from them. A tween
    // from 0 to 1 caught at 0.5 and sent back to 0 thus starts at 0.5 instead of jumping.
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
    // The view's time is read from this clock, so it must run before a signal handler or the
    // scheduling below asks for it.
    clock.start();
    // Leaves what is not painted see-through, so the widget can be larger than the pill and a
    // hidden pill can draw nothing.
    setAttribute(Qt::WA_TranslucentBackground);
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_NoSystemBackground);
    setAutoFillBackground(false);
    setFocusPolicy(Qt::NoFocus);
    resize(RecordingOverlay::panelWidth, RecordingOverlay::panelHeight);

    // The model may already hold a state, so the resting values are taken from it before the
    // signals are connected. A transition at 1 means that only the current look is drawn.
    appear.to = model_->shown() ? 1 : 0;
    popScale.to = model_->pop() ? 1 : 0;
    shake.to = model_->shakes();
    levelShown.to = model_->level();
    transition.to = 1;
    committed = lookNow();

    const OverlayModel* m = model_.get();
    // The view as context object ends these connections with it, so a model that lives on does not
    // call into a destroyed view.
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
    // About 62 frames a second.
    frameTimer.setInterval(16);
    connect(&frameTimer, &QTimer::timeout, this, &OverlayView::tick);
    // One shot at a time, because the wait to the next full second is worked out anew after each
    // tick.
    clockTimer.setSingleShot(true);
    clockTimer.setTimerType(Qt::PreciseTimer);
    connect(&clockTimer, &QTimer::timeout, this, &OverlayView::tick);
    scheduleTick();
}

OverlayView::~OverlayView() = default;

// Seconds since construction, from a monotonic clock, so a change of the system time does not
// disturb a running tween. The date below serves the recording label and the idle motion instead.
double OverlayView::now() const
{
    return frozenDate ? 0 : clock.nsecsElapsed() / 1e9;
}

QDateTime OverlayView::dateNow() const
{
    return frozenDate ? *frozenDate : QDateTime::currentDateTimeUtc();
}

// Copies all that a fading look needs, because the model overwrites its own values while the old
// look is still being drawn.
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
    // Retargeting left the old value in from; setting it to the target leaves no trace of the
    // jump.
    if (!animate)
        tween.from = target;
    // Takes the look as it now stands as the one a later change fades from. This also picks up
    // fields such as the badge, for which the view has no signal connected.
    committed = lookNow();
    scheduleTick();
    update();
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
            // A second change in the same transaction keeps the old look and the running fade.
            // Phase and then message set together therefore fade once, from the look before both,
            // while the painter reads the new target from the model.
            if (!(transition.running(t) && transitionSerial == model_->transactionSerial())) {
                // Must be saved before committed is overwritten below.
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
    update();
}

// Tells whether the endless motion of orb, bars and border is at rest. Tweens may still be running
// then, which is why the scheduler asks for both.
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
        // Starting a timer that already runs would begin its interval again, so frequent level
        // changes could keep putting the next frame off.
        if (!frameTimer.isActive())
            frameTimer.start();
        return;
    }
    frameTimer.stop();
    if (model_->phase() == OverlayPhase::recording && model_->timerStart) {
        const qint64 ms = model_->timerStart->msecsTo(dateNow());
        // The double remainder also handles a start that lies ahead. At 2300 ms it gives 1000 -
        // 300 = 700; at -300 ms it gives 1000 - 700 = 300.
        const qint64 next = 1000 - ((ms % 1000) + 1000) % 1000;
        // One millisecond more lands just past the full second, so the label is not read while it
        // still shows the old one.
        clockTimer.start(static_cast<int>(next) + 1);
    } else {
        clockTimer.stop();
    }
}

void OverlayView::tick()
{
    update();
    const QRectF r = pillRect();
    // A pill that stands still raises no signal, however often the timer fires.
    if (r != lastPillRect) {
        lastPillRect = r;
        Q_EMIT pillRectChanged();
    }
    // Sets the single-shot clock again, or stops the frame timer once the motion has settled.
    scheduleTick();
}

// Reduces a date to seconds within an hour, so the sines and angles work with small numbers. An
// hour and 90 seconds after the reference gives 90; dates before it leave a negative remainder,
// which is moved up by 3600.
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
        // The negative half of the wave is cut off, so a bar rests at 0.08 for half of its cycle
        // and peaks at 0.38. The lag of 0.55 per bar makes the hump travel to the right.
        const double w = std::max(std::sin(6 * t - 0.55 * i), 0.0);
        return 0.3 * w * w + 0.08;
    }
    case OverlayPhase::recording: {
        // An arch over the row, with 13 as the index of the last bar: 0 at both ends and nearly 1
        // in the middle. The outer bars thus follow the level with a weight of 0.35, the middle
        // ones with almost 1.
        const double env = std::sin(i / 13.0 * pi);
        const double base = (0.65 * env + 0.35) * level;
        if (reduceMotion)
            return base;
        // The first term is a slow ripple from 0 to 0.12 that shows even in silence; the second
        // swings between 0.2 and 1 times the base. A loud middle bar could reach about 1.12, hence
        // the cap.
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
        // Silence gives 0.78 and full level 1.10, with a slow breathing of 0.04 either way that
        // reduced motion leaves out.
        return level * 0.32 + 0.78 + (reduceMotion ? 0 : 0.04 * std::sin(2.2 * t));
    default:
        return 0.85;
    }
}

namespace {

// The success flag counts only for a notice, and the command flag only for looks that are neither
// notice nor error.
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

// The conditional binds more loosely than the "or", so the processing phase or raised contrast
// alone is enough for the heavier border.
double borderWidthOf(OverlayPhase phase, bool contrast)
{
    return phase == OverlayPhase::processing || contrast ? 2 : 1.2;
}

double borderOpacityOf(OverlayPhase phase, bool contrast)
{
    return phase == OverlayPhase::processing || contrast ? 1 : 0.7;
}

void drawOrb(QPainter& p, const QPointF& centre, double scale, const Palette& colors, double spin,
             double ringOpacity)
{
    p.save();
    p.translate(centre);
    p.scale(scale, scale);
    // Includes the orb's scale, so the disc's picture is made at about the pixel size it is shown
    // at and stays sharp.
    const qreal dpr = p.device()->devicePixelRatioF() * scale;

    // The glowing disc: a turning sweep of the palette, softened.
    const double margin = 9;
    // The margin gives the blur room to spread; without it the glow would end in straight edges.
    // The box is 30 + 18 = 48, or 96 pixels at a combined ratio of 2.
    const double box = orbSize + 2 * margin;
    QImage disc(QSize(std::ceil(box * dpr), std::ceil(box * dpr)),
                QImage::Format_ARGB32_Premultiplied);
    disc.fill(Qt::transparent);
    {
        // This painter lives only in the inner block, so it has finished with the picture before
        // the blur works on its pixels.
        QPainter d(&disc);
        d.setRenderHint(QPainter::Antialiasing);
        d.scale(dpr, dpr);
        const QPointF c(box / 2, box / 2);
        d.setPen(Qt::NoPen);
        d.setBrush(PillSurface::sweep(c, 1.5 * spin, colors));
        d.drawEllipse(c, orbSize / 2, orbSize / 2);
    }
    // The radius grows with the pixel ratio, so the glow looks equally soft on any screen.
    ImageBlur::blur(disc, 3 * dpr);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    p.drawImage(QRectF(-box / 2, -box / 2, box, box), disc);

    // The highlight, up and to the left.
    const QRectF circle(-orbSize / 2, -orbSize / 2, orbSize, orbSize);
    QRadialGradient shine(circle.topLeft() + QPointF(0.38 * orbSize, 0.32 * orbSize), 14);
    shine.setColorAt(0, rgb(1, 1, 1, 0.55));
    shine.setColorAt(1, rgb(1, 1, 1, 0));
    p.setPen(Qt::NoPen);
    p.setBrush(shine);
    p.drawEllipse(circle);

    // The spinner of the processing look.
    if (ringOpacity > 0) {
        p.save();
        p.rotate(spin);
        // Multiplied rather than set, so the spinner also follows the fade of the orb it belongs
        // to.
        p.setOpacity(p.opacity() * ringOpacity);
        QPen pen(QBrush(PillSurface::sweep(QPointF(0, 0), 0, colors)), 2.5);
        pen.setCapStyle(Qt::RoundCap);
        p.setPen(pen);
        p.setBrush(Qt::NoBrush);
        // Qt counts arc angles in sixteenths of a degree, and a negative span runs clockwise:
        // about 234 degrees, leaving a gap that makes the turning visible. The radius of 17 puts
        // the arc just outside the disc's 15.
        p.drawArc(QRectF(-17, -17, 34, 34), 0, -static_cast<int>(0.65 * 360 * 16));
        p.restore();
    }
    p.restore();
}

void drawBars(QPainter& p, double left, double centreY, const Palette& colors,
              const std::array<double, barCount>& amplitudes)
{
    p.save();
    p.setPen(Qt::NoPen);
    for (int i = 0; i < barCount; ++i) {
        // Heights run from 4 to 28, so a silent bar stays visible; an amplitude of 0.08 gives
        // 5.92.
        const double h = std::clamp(amplitudes[i], 0.0, 1.0) * 24 + 4;
        const QRectF bar(left + i * (barWidth + barSpacing), centreY - h / 2, barWidth, h);
        QLinearGradient fill(bar.bottomLeft(), bar.topLeft());
        // Spreads the colours evenly from bottom to top, four of them at 0, 1/3, 2/3 and 1. The
        // division needs at least two colours.
        for (qsizetype c = 0; c < colors.size(); ++c)
            fill.setColorAt(double(c) / double(colors.size() - 1), colors.at(c));
        QPainterPath capsule;
        capsule.addRoundedRect(bar, barWidth / 2, barWidth / 2);
        p.fillPath(capsule, fill);
    }
    p.restore();
}

void drawClock(QPainter& p, double left, double centreY, const ClockText& clock)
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
        // Centres a narrow digit in its cell: an advance of 5 in a cell of 8 starts 1.5 further
        // right. Other characters have a cell of their own width and are not moved.
        p.drawText(QPointF(x + (cell - advance) / 2, baseline), QString(c));
        x += cell;
    }
    p.restore();
}

void drawBadge(QPainter& p, double left, double centreY, const QString& text, bool command)
{
    // The same measure that reserved the space in the row, so the capsule fills exactly that
    // width.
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
                    symbol(QStringLiteral("command"), ink, s, p.device()->devicePixelRatioF()));
        x += s + badgeIconGap;
    }
    const QFontMetricsF fm(badgeFont());
    p.setFont(badgeFont());
    p.setPen(ink);
    p.drawText(QPointF(x, baselineFor(fm, centreY)), text);
    p.restore();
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
    p.drawImage(box, symbol(name, color, iconSize, p.device()->devicePixelRatioF()));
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
    // Centres the block of lines on centreY. Two lines with a step of 16 lie at -8 and +8; a
    // single line lies on the centre.
    const double first = centreY - step * double(text.lines.size() - 1) / 2;
    for (qsizetype i = 0; i < text.lines.size(); ++i)
        p.drawText(QPointF(left, baselineFor(fm, first + step * double(i))), text.lines.at(i));
    p.restore();
}

} // namespace

// Describes the look the model asks for now, at its final size. A running transition, the pop and
// the shake have no part in it, unlike in the pill's rectangle.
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
    // A hidden pill lies 14 lower and rises as it appears; with reduced motion it fades in place.
    const double offset = model_->reduceMotion ? 0 : (1 - a) * riseOffset;
    const double scale = 1 + popScaleFactor * popScale.value(t);
    // One step of the shake count makes three full swings to either side. The sine is zero at
    // whole numbers, so the pill comes to rest in the centre whatever the count has reached.
    const double shift = shakeAmplitude * std::sin(shake.value(t) * 6 * pi);
    const QPointF centre(this->width() / 2.0 + shift, height() / 2.0 + offset);
    // Grows evenly about the centre: at full pop a width of 200 becomes 224.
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
    // The same blend of widths as in the painting code; the two must stay alike, or the reported
    // rectangle would leave the drawn pill during a transition.
    const double w = f < 1 ? lerp(widthOf(previous), widthOf(to), f) : widthOf(to);
    return pillRectAt(t, w);
}

void OverlayView::paintEvent(QPaintEvent*)
{
    // Set before the early return, so painting a hidden pill counts as well. From here on, changes
    // may animate.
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
        // The block ends this painter before the layer is drawn onto the widget.
        QPainter lp(&layer);
        paintPill(lp);
    }
    painter.setOpacity(opacity);
    painter.drawImage(QPointF(0, 0), layer);
}

void OverlayView::paintPill(QPainter& p)
{
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    // Time and date are read once, so the tween values and the clock label of one frame belong to
    // the same moment.
    const double now = this->now();
    const QDateTime date = dateNow();
    const double t = timeOf(date);
    const bool reduceMotion = model_->reduceMotion;
    const double level = levelShown.value(now);

    const Look to = lookNow();
    const double f = std::clamp(transition.value(now), 0.0, 1.0);
    // Once the fade is over both looks are the same, so the blends below give the current look and
    // the saved one is not read.
    const Look from = f < 1 ? previous : to;
    const auto rowOf = [&](const Look& look) {
        return buildRow(look.phase, look.message, look.badge, look.isCommand, look.timerStart,
                        model_->maxDuration, date);
    };
    const Row rowTo = rowOf(to);
    const Row rowFrom = f < 1 ? rowOf(from) : rowTo;

    const Palette colors = mix(paletteOf(from.phase, from.noticeOK, from.isCommand),
                               paletteOf(to.phase, to.noticeOK, to.isCommand), f);
    // The angle follows from the time alone, with no stored state: a turn takes 9 seconds at 40
    // degrees a second, 1.8 at 200. The new phase sets the speed as soon as it begins.
    const double spin =
        reduceMotion ? 0 : std::fmod(t * (to.phase == OverlayPhase::processing ? 200 : 40), 360);

    const double width = lerp(rowFrom.width, rowTo.width, f) + 2 * padding;
    const QRectF pill = pillRectAt(now, width);
    // Recovers the pop's scale from the rectangle, whose height is the natural height times that
    // scale.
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

    // Each item of either layout, where it stands in both, or fading where it is in one.
    const auto place = [&](Item item) -> std::optional<std::pair<double, double>> {
        // A quarter into the fade, an item in both looks is opaque and a quarter of the way
        // across; one only in the new look has opacity 0.25, one only in the old 0.75.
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
    // The new look's text wins when both have one. Going from message to message the text
    // therefore changes at once, while its place and the pill's width glide. The look must come
    // from the same side, or the symbol would not fit the text.
    const Row& textRow = rowTo.find(Item::message) ? rowTo : rowFrom;
    const Look& textLook = rowTo.find(Item::message) ? to : from;
    const double baseOpacity = p.opacity();
    // Works relative to the painter's opacity and puts it back afterwards, so one item's fade does
    // not leak into the next. An invisible item is not drawn at all.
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
        // The two shares add up: the ring fades out with f when processing ends, fades in when it
        // begins, and stays at 1 when both looks are processing.
        const double ring = (from.phase == OverlayPhase::processing ? 1 - f : 0) +
                            (to.phase == OverlayPhase::processing ? f : 0);
        withOpacity(at->second, [&] { drawOrb(p, QPointF(at->first, 0), s, colors, spin, ring); });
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
        // Label and width must come from the same row, because the width turns the centre into the
        // left edge.
        const Row& r = rowTo.find(Item::clock) ? rowTo : rowFrom;
        withOpacity(at->second,
                    [&] { drawClock(p, at->first - r.find(Item::clock)->width / 2, 0, r.clock); });
    }
    if (const auto at = place(Item::badge)) {
        const bool inTo = rowTo.find(Item::badge);
        const Row& r = inTo ? rowTo : rowFrom;
        // Taken from the look that supplies the badge's text, so a badge that fades out keeps its
        // own colour and symbol.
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

    // Drawn last, so the border lies over the content, and still under the pop's scale.
    PillSurface::paintBorder(p, local, style);
    p.restore();
}
