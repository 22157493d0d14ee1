// What the overlay view lays out and draws for a model: the clock and badge by phase, the
// message forms, still pictures, and the surface's transparency.
#include "app/overlay/OverlayAnimation.h"
#include "app/overlay/OverlayText.h"
#include "app/overlay/OverlayView.h"
#include "app/overlay/PillRow.h"

#include <QImage>
#include <QPainter>
#include <QRectF>
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

namespace {

// A fixed instant stands in for the current time, so anything that depends on the date comes out
// the same in each run. Tests derive clock starts from it: 12 seconds earlier gives a recording
// that has run for 12 seconds.
const QDateTime frozen = QDateTime::fromSecsSinceEpoch(1'700'000'123, Qt::UTC);

// The model is shared with the view, so a test can keep its pointer and change the phase or
// message after the view has been built.
std::shared_ptr<OverlayModel> modelOf(OverlayPhase phase)
{
    auto model = std::make_shared<OverlayModel>(120);
    model->setPhase(phase);
    model->setShown(true);
    return model;
}

// Renders at two pixels per point, so 560 × 80 points become 1120 × 160 pixels; callers that read
// pixels must double their coordinates. The grey level, from 0 to 1, acts as the desktop behind
// the pill.
QImage picture(const std::shared_ptr<OverlayModel>& model, const QDateTime& date, double white)
{
    OverlayView view(model, date);
    QImage image(QSize(560, 80) * 2, QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(2);
    image.fill(QColor::fromRgbF(float(white), float(white), float(white)));
    // DrawChildren without DrawWindowBackground keeps the widget's own background from being
    // painted over the grey, which would hide any translucency.
    view.render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
    return image;
}

// One view is asked for its layout after each phase change, so the layout has to follow the model
// as it is at the call. The recording layout is kept as a copy to compare pill widths later.
TEST(OverlayView, TheClockShowsOnlyWhileRecordingAndTheBadgeStays)
{
    auto model = modelOf(OverlayPhase::recording);
    model->timerStart = frozen.addSecs(-12);
    model->badge = QStringLiteral("Developer");
    OverlayView view(model, frozen);
    const OverlayView::Layout recording = view.layout();
    EXPECT_TRUE(recording.clock);
    EXPECT_TRUE(recording.badge);
    EXPECT_FALSE(recording.messageLayout);

    // The test leaves timerStart set, so the phase change alone must take the clock away.
    model->setPhase(OverlayPhase::processing);
    const OverlayView::Layout processing = view.layout();
    EXPECT_FALSE(processing.clock);
    EXPECT_TRUE(processing.badge);
    EXPECT_LT(processing.pillWidth, recording.pillWidth);

    // An error or notice without a text keeps the recording layout.
    model->setPhase(OverlayPhase::error);
    EXPECT_FALSE(view.layout().messageLayout);
}

TEST(OverlayView, MessagesKeepOneLineOrWrapToTwoAndAreCutAfterThat)
{
    const QString sentence =
        QStringLiteral("마이크를 켜지 못했습니다. 입력 장치가 연결되어 있는지 "
                       "확인해 주세요. 다른 프로그램이 쓰고 있을 수 있습니다.");
    struct Case
    {
        QString text;
        int lines;
        bool cut;
    };
    const Case cases[] = {
        {QStringLiteral("Sign in to start dictating."), 1, false},
        {sentence, 2, false},
        {QString(sentence + u' ').repeated(4).trimmed(), 2, true},
        {QString(200, u'x'), 2, true}, // no spaces: broken inside the word
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        auto model = modelOf(OverlayPhase::notice);
        model->setMessage(c.text);
        OverlayView view(model, frozen);
        const OverlayView::Layout layout = view.layout();
        ASSERT_TRUE(layout.messageLayout);
        // This has to be an ASSERT: the checks below call first() and last(), which need a list
        // that is not empty.
        ASSERT_EQ(layout.messageLines.size(), c.lines);
        EXPECT_EQ(layout.messageLines.last().endsWith(u'…'), c.cut);
        if (c.lines == 1) {
            EXPECT_EQ(layout.messageLines.first(), c.text);
            // A short message makes the pill hug its text, while a wrapped one takes the full wrap
            // width even if both lines are shorter.
            EXPECT_LT(layout.messageWidth, OverlayText::messageWrapWidth);
        } else {
            EXPECT_EQ(layout.messageWidth, OverlayText::messageWrapWidth);
        }
        // Icon, spacing, text and padding, within the panel.
        EXPECT_EQ(layout.pillWidth, 12 + 18 + 10 + layout.messageWidth + 12);
        EXPECT_LE(layout.pillWidth, 560);
        if (c.lines == 2 && !c.cut) { // Korean breaks between words, as it is set
            EXPECT_EQ(layout.messageLines.join(u' '), c.text);
        }
    }
}

TEST(OverlayView, AFrozenDateMakesOneRepeatablePicture)
{
    auto model = modelOf(OverlayPhase::processing);
    model->badge = QStringLiteral("Command");
    model->isCommand = true;
    const QImage first = picture(model, frozen, 0.96);
    EXPECT_EQ(first.size(), QSize(1120, 160));
    // Each call builds a new view, so equal pixels show that nothing depends on the real time or
    // on an earlier rendering.
    EXPECT_EQ(picture(model, frozen, 0.96), first);
    // The spinner and the wave belong to the instant.
    EXPECT_NE(picture(model, frozen.addMSecs(250), 0.96), first);
}

TEST(OverlayView, TheSurfaceIsTranslucentUnlessTransparencyIsReduced)
{
    // Above the bars, below the border: only the capsule's fill is there.
    const auto fillAt = [](bool reduceTransparency, double white) {
        auto model = modelOf(OverlayPhase::recording);
        model->reduceTransparency = reduceTransparency;
        const QImage image = picture(model, frozen, white);
        // The pixel is at point (280, 21), doubled to (560, 42): the horizontal centre, and 5
        // points below the capsule's top edge, which lies 24 above the panel's middle at 40.
        return image.pixelColor(560, (40 - 24 + 5) * 2);
    };
    EXPECT_EQ(fillAt(true, 0.96), fillAt(true, 0.12));
    EXPECT_EQ(fillAt(true, 0.96).red(), 31);
    // The backdrops differ by about 214 in red (0.84 × 255), so a gap above 20 means a visible
    // part of that difference comes through the fill.
    EXPECT_GT(fillAt(false, 0.96).red(), fillAt(false, 0.12).red() + 20);
    // The corners show the backdrop untouched.
    auto model = modelOf(OverlayPhase::recording);
    EXPECT_EQ(picture(model, frozen, 0.96).pixel(0, 0),
              QColor::fromRgbF(0.96f, 0.96f, 0.96f).rgb());
}

} // namespace

TEST(OverlayView, ItemsThatComeOrGoMakeRoomAndNeverOverlapTheOthers)
{
    using Item = PillRow::Item;
    // Without a clock the row gets no start time at all, rather than a start time and a phase that
    // hides it.
    const auto rowAt = [](OverlayPhase phase, std::optional<QString> badge, bool clock) {
        return PillRow::of(phase, std::nullopt, badge, false,
                           clock ? std::optional(frozen.addSecs(-12)) : std::nullopt, 120, frozen);
    };
    struct Case
    {
        const char* name;
        PillRow from, to;
    };
    const QString developer = QStringLiteral("Developer");
    const Case cases[] = {
        // Recording stops: the clock leaves while the pill shrinks, the badge stays.
        {"stop with badge", rowAt(OverlayPhase::recording, developer, true),
         rowAt(OverlayPhase::processing, developer, false)},
        {"stop with a long badge",
         rowAt(OverlayPhase::recording, QStringLiteral("개발자 모드"), true),
         rowAt(OverlayPhase::processing, QStringLiteral("개발자 모드"), false)},
        {"stop without badge", rowAt(OverlayPhase::recording, std::nullopt, true),
         rowAt(OverlayPhase::processing, std::nullopt, false)},
        {"badge arrives", rowAt(OverlayPhase::recording, std::nullopt, true),
         rowAt(OverlayPhase::recording, developer, true)},
    };
    // The instants of the stop's animation, every 25 ms of its 250.
    const OverlayAnimation stop = OverlayAnimation::easeInOut(0.25);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // With equal widths the pill would not resize and the case would prove nothing about
        // making room.
        ASSERT_NE(c.from.width, c.to.width);
        for (int ms = 0; ms <= 250; ms += 25) {
            SCOPED_TRACE(ms);
            // The clamp keeps the fraction between the two rows even if the curve returns a value
            // slightly outside 0 to 1.
            const double f = std::clamp(stop.progress(ms / 1000.0), 0.0, 1.0);
            const auto placed = PillRow::between(c.from, c.to, f);
            // The width is interpolated with the same fraction as the items: from 300 to 200,
            // halfway gives 250, so items must stay within −125 and 125 of the pill's centre.
            const double pill = c.from.width + (c.to.width - c.from.width) * f;
            std::vector<std::pair<Item, QRectF>> rects;
            for (const PillRow::Placed& p : placed) {
                // An item that is fully transparent may lie anywhere, since nobody sees it
                // overlap.
                if (p.opacity <= 0)
                    continue;
                // All rectangles share the same vertical extent, so whether two intersect depends
                // on their horizontal positions alone. Edges that merely touch do not count as
                // intersecting.
                const QRectF r(p.centre - p.width / 2, -10, p.width, 20);
                EXPECT_GE(r.left(), -pill / 2 - 1e-9) << int(p.item);
                EXPECT_LE(r.right(), pill / 2 + 1e-9) << int(p.item);
                // Comparing with the items already collected covers each pair once.
                for (const auto& [other, seen] : rects)
                    EXPECT_FALSE(r.intersects(seen)) << int(p.item) << " over " << int(other);
                rects.emplace_back(p.item, r);
            }
        }
        // The ends are the two rows as they are.
        for (const auto& [f, row] : {std::pair{0.0, &c.from}, std::pair{1.0, &c.to}}) {
            for (const PillRow::Placed& p : PillRow::between(c.from, c.to, f)) {
                // Items absent from this end's row must have faded out by now, such as the clock
                // at 1.0 after a stop; skipping them keeps the lookup below to items the row
                // holds.
                if (p.opacity <= 0)
                    continue;
                EXPECT_NEAR(p.centre, row->find(p.item)->centre, 1e-9) << int(p.item);
            }
        }
    }
}
