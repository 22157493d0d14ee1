/*
 * Lays out and paints the pill's texts and small symbols. Sizes come from layoutMessage(),
 * clockWidth() and badgeSize(), and the draw functions repeat the same fonts, paddings and digit
 * cells, so a change to one side must be made on the other or the drawing leaves its measured
 * room. The clock and the badge go through PixelGrid::drawCached(), which is handed a key, bounds
 * and a paint function. Shaped lines and tinted symbols are kept in static tables without a lock,
 * so all drawing belongs on one thread.
 */
#include "app/overlay/OverlayText.h"

#include "app/overlay/OverlayPalette.h"
#include "app/overlay/PixelGrid.h"
#include "app/shell/StringsBundle.h"

#include <QFontDatabase>
#include <QFontMetricsF>
#include <QHash>
#include <QImageReader>
#include <QPainter>
#include <QPainterPath>
#include <QStaticText>
#include <QTextLayout>

#include <algorithm>
#include <cmath>

// Resources of a static library must be registered by hand, from the global namespace.
static void registerOverlayResources()
{
    Q_INIT_RESOURCE(overlay);
}

namespace OverlayText {

namespace {

using OverlayPalette::rgb;

// One family for Latin and Hangul alike keeps the weights and line heights of mixed texts
// even; the desktop's own font stands in where it is not installed.
QStringList fontFamilies()
{
    // Worked out on the first call and kept for the life of the process, as are the fonts built
    // from it, so a later change of language does not reach them. With no preferred localization,
    // value(0) is an empty string and the Korean family is taken.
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
    // A pixel size counts in the painter's own units, so the text grows with the pop scale and the
    // device ratio instead of with the screen's DPI.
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
// Bold and medium digits differ in width, so measuring and painting must both pass the clock's own
// `near` here.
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
    // The font is part of the key because the same text, such as a digit, is shaped separately for
    // the medium and the bold clock.
    const QString key = font.key() + u'\n' + text;
    auto it = cache.find(key);
    if (it == cache.end()) {
        // The whole table is dropped rather than its oldest entries; the check comes before the
        // insert, so it holds 257 lines at most. Clearing invalidates `it`, which the insert below
        // sets again.
        if (cache.size() > 256)
            cache.clear();
        QStaticText line(text);
        // Without this QStaticText guesses the format, and a message holding something like <b>
        // would be drawn as rich text.
        line.setTextFormat(Qt::PlainText);
        line.setPerformanceHint(QStaticText::AggressiveCaching);
        it = cache.insert(key, line);
    }
    p.setFont(font);
    // drawStaticText() places the top left corner of the text, not its baseline, hence the step up
    // by the ascent.
    p.drawStaticText(QPointF(baseline.x(), baseline.y() - QFontMetricsF(font).ascent()), *it);
}

// The baseline that centres capitals and digits (and, near enough, Hangul) on centreY.
double baselineFor(const QFontMetricsF& fm, double centreY)
{
    // The y axis points down: with centreY 0 and capitals 10 high the baseline lies at 5, and the
    // capitals reach from -5 to 5.
    return centreY + fm.capHeight() / 2;
}

// A symbol of the resources in one colour: white in the picture is the colour, black is cut
// out, as the shapes of filled symbols are.
QImage symbol(const QString& name, const QColor& color, double size, qreal scale)
{
    static QHash<QString, QImage> cache;
    // Rounds up to the next quarter, so the picture is never coarser than the device: 2.1 gives
    // 8.4, then 9, then 2.25.
    const qreal dpr = std::ceil(scale * 4) / 4; // a pop or a fade reuses the nearest
    const QString key =
        QStringLiteral("%1 %2 %3 %4").arg(name).arg(color.rgba(), 0, 16).arg(size).arg(dpr);
    const auto hit = cache.constFind(key);
    if (hit != cache.constEnd())
        return *hit;
    // Bounds the memory held, since each colour, size and scale in use adds a picture of its own.
    if (cache.size() > 64)
        cache.clear();
    registerOverlayResources();
    QImageReader reader(QStringLiteral(":/overlay/icons/%1.svg").arg(name));
    // The picture is square, at least one pixel wide: a size of 18 at ratio 2.25 is 40.5 and
    // becomes 41 pixels.
    const int pixels = std::max(1, static_cast<int>(std::lround(size * dpr)));
    // Set before read(), so that the vector picture is rendered at this size instead of being
    // scaled afterwards.
    reader.setScaledSize(QSize(pixels, pixels));
    QImage image = reader.read().convertToFormat(QImage::Format_ARGB32_Premultiplied);
    if (!image.isNull()) {
        for (int y = 0; y < image.height(); ++y) {
            auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
            for (int x = 0; x < image.width(); ++x) {
                // Premultiplied grey: red is coverage times lightness.
                const int a = qRed(line[x]) * color.alpha() / 255;
                // The format is premultiplied, so each channel is scaled by the new alpha and
                // cannot exceed it. A red of 128 under an opaque colour gives alpha 128, and a
                // colour channel of 200 becomes 100.
                line[x] = qRgba(color.red() * a / 255, color.green() * a / 255,
                                color.blue() * a / 255, a);
            }
        }
        image.setDevicePixelRatio(dpr);
    }
    // An unreadable picture is kept as a null image too, so it is not looked up again in each
    // frame.
    cache.insert(key, image);
    return image;
}

// Breaks a text into lines of at most `width`: between words, as Korean and English are set,
// and inside a word only when the word alone is too wide (as for texts without spaces).
QStringList wrapWords(const QString& text, double width, const QFontMetricsF& fm)
{
    QStringList lines;
    QString current;
    // Splits one overlong word at any character. It measures with messageFont(), so `fm` must be
    // of that font too, or the pieces and the fit test disagree.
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
        // Runs of spaces collapse to one, because the empty parts are skipped and the words are
        // joined again with a single space.
        for (const QString& word : paragraph.split(u' ', Qt::SkipEmptyParts)) {
            const QString candidate = current.isEmpty() ? word : current + u' ' + word;
            // A line exactly as wide as the limit still fits. With a limit of 10 and one unit per
            // character, "hello world foo" becomes "hello" and "world foo", since "hello world"
            // needs 11.
            if (fm.horizontalAdvance(candidate) <= width) {
                current = candidate;
                continue;
            }
            if (!current.isEmpty())
                lines << current;
            current = word;
            if (fm.horizontalAdvance(word) > width) {
                QStringList pieces = breakWord(word);
                // The last piece stays open as the current line, so the next word can still join
                // it; the pieces before it are finished lines.
                current = pieces.isEmpty() ? QString() : pieces.takeLast();
                lines << pieces;
            }
        }
        // Runs once per paragraph even when nothing was collected, so an empty paragraph yields an
        // empty line and the result is never an empty list.
        lines << current;
        current.clear();
    }
    return lines;
}

// Shared by badgeSize() and paintBadge(); the width measured there must match the steps taken here
// from the left edge.
constexpr double badgePadH = 7;
constexpr double badgePadV = 2;
constexpr double badgeIconGap = 3;

double badgeIconSize()
{
    return 12;
}

double lineHeight(const QFontMetricsF& fm)
{
    // Wide-script fonts carry generous line gaps; two lines must sit well inside the pill.
    return std::min(fm.lineSpacing(), fm.height() * 0.9);
}

// Moves through the same cells that clockWidth() adds up, so the label ends within the width
// reserved for it.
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
        // A narrow digit sits in the middle of its cell: 6 wide in a cell of 8, it starts 1 to the
        // right.
        drawLine(p, QPointF(x + (cell - advance) / 2, baseline), QString(c), font);
        x += cell;
    }
    p.restore();
}

void paintBadge(QPainter& p, double left, double centreY, const QString& text, bool command)
{
    const QSizeF size = badgeSize(text, command);
    const QRectF box(left, centreY - size.height() / 2, size.width(), size.height());
    p.save();
    QPainterPath capsule;
    // A radius of half the height turns the rectangle's short sides into half circles.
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

} // namespace

// `available` only decides whether one line is enough. Once the text is wrapped, or holds a line
// break, messageWrapWidth is both the limit and the reported width, even when its lines turn out
// shorter.
MessageText layoutMessage(const QString& text, double available)
{
    const QFontMetricsF fm(messageFont());
    const double natural = fm.horizontalAdvance(text);
    if (!text.contains(u'\n') && natural <= available)
        return {{text}, std::ceil(natural)};

    const double width = messageWrapWidth;
    const QStringList lines = wrapWords(text, width, fm);
    MessageText out;
    out.width = width;
    if (lines.size() <= 2) {
        out.lines = lines;
    } else {
        out.lines << lines.first();
        // All lines after the first are joined into one and cut only if too wide, so three short
        // paragraphs "a", "b" and "c" become "a" and "b c" without an ellipsis.
        out.lines << fm.elidedText(lines.mid(1).join(u' '), Qt::ElideRight, width);
    }
    return out;
}

// Counts each digit at the width of the widest one, so the pill keeps its width while the seconds
// run. With digits of 8 and a colon of 3, "1:05" takes 27.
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

QSizeF badgeSize(const QString& text, bool command)
{
    const QFontMetricsF fm(badgeFont());
    double w = fm.horizontalAdvance(text);
    if (command)
        w += badgeIconSize() + badgeIconGap;
    // The text is rounded up before the padding is added: 30.2 becomes 31 + 14 = 45, and with the
    // command symbol 45.2 becomes 46 + 14 = 60.
    return QSizeF(std::ceil(w) + 2 * badgePadH, std::ceil(fm.height()) + 2 * badgePadV);
}

// The label changes once a second; in between it is copied.
void drawClock(QPainter& p, double left, double centreY, const ClockText& clock)
{
    const double h = QFontMetricsF(clockFont(clock.near)).height();
    const QRectF bounds(left - 2, centreY - h, clockWidth(clock) + 4, 2 * h);
    // The key names what changes the picture, the label and its near state; the position is left
    // to the bounds. Anything new that alters the clock's look must join the key.
    PixelGrid::drawCached(p, QStringLiteral("clock %1 %2").arg(clock.label).arg(clock.near), bounds,
                          [&](QPainter& q) { paintClock(q, left, centreY, clock); });
}

void drawBadge(QPainter& p, double left, double centreY, const QString& text, bool command)
{
    const QSizeF size = badgeSize(text, command);
    const QRectF bounds(left - 1, centreY - size.height() / 2 - 1, size.width() + 2,
                        size.height() + 2);
    // The command flag is in the key because the same text has other colours and a symbol as a
    // command.
    PixelGrid::drawCached(p, QStringLiteral("badge %1 %2").arg(text).arg(command), bounds,
                          [&](QPainter& q) { paintBadge(q, left, centreY, text, command); });
}

// The error phase is tested first, so `noticeOK` has no effect on an error.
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

} // namespace OverlayText
