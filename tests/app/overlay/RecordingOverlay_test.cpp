// The overlay controller against a manual clock: phases, the generation counter that keeps
// stale hide steps from removing a newer pill, message durations, the overlay preference,
// and where the panel goes.
#include "app/overlay/OverlayPanel.h"
#include "app/overlay/RecordingOverlay.h"
#include "platform/DisplayOptions.h"

#include "ManualClock.h"

#include <gtest/gtest.h>

namespace {

// Steps the overlay controller through its pills by hand: a test raises a pill, keeps its model,
// moves the manual clock to either side of a due time and looks at model and panel again.
// Comparing the kept model with overlay.model() tells a pill that lives on from one that was
// replaced or removed. Times count from a t0 read off the clock, and eps, a thousandth of a
// second, is the distance kept from a due time. The last test needs no clock: it checks the
// placement arithmetic alone.
constexpr double eps = 0.001;

struct OverlayTest : ::testing::Test
{
    // The clock and the display options stand before the overlay because its initializer takes
    // them, and members are built in the order they are declared.
    ManualClock clock;
    FixedDisplayOptions display;
    bool showOverlay = true;
    double maxToggleSeconds = 90;
    // Both preferences are lambdas over the fixture's fields, so a test can change showOverlay or
    // maxToggleSeconds after the overlay is built.
    RecordingOverlay overlay{
        clock, display, {[this] { return showOverlay; }, [this] { return maxToggleSeconds; }}};

    // The panel pointer is null until something has been shown, so it is checked first. After a
    // hide the panel object stays, invisible and without content.
    bool panelVisible() const { return overlay.panel() && overlay.panel()->isVisible(); }
};

TEST_F(OverlayTest, ShowPresentsARecordingPillThatRisesOneTurnLater)
{
    // The second pass shows over the first pass's pill, which nothing has ended.
    for (const bool reduceMotion : {false, true}) {
        SCOPED_TRACE(reduceMotion);
        display.values.reduceMotion = reduceMotion;
        overlay.show(true, QStringLiteral("Developer"), false);
        const auto model = overlay.model();
        ASSERT_TRUE(model);
        EXPECT_EQ(model->phase(), OverlayPhase::recording);
        EXPECT_EQ(model->timerStart, clock.now());
        EXPECT_EQ(model->badge, QStringLiteral("Developer"));
        EXPECT_FALSE(model->isCommand);
        EXPECT_EQ(model->maxDuration, 90);
        EXPECT_EQ(model->reduceMotion, reduceMotion);
        EXPECT_TRUE(panelVisible());
        EXPECT_FALSE(model->shown());

        // The transaction is read inside the signal, while the change is being announced. If the
        // signal does not come the optional stays empty and the comparison below fails.
        std::optional<OverlayAnimation> appearance;
        QObject::connect(model.get(), &OverlayModel::shownChanged,
                         [&] { appearance = model->transaction(); });
        // Advancing by zero runs what is already due without moving the time, so timerStart still
        // equals now.
        clock.advance(0);
        EXPECT_TRUE(model->shown());
        EXPECT_EQ(appearance, reduceMotion ? OverlayAnimation::easeOut(0.2)
                                           : OverlayAnimation::spring(0.3, 0.72));
    }
    // The counter starts at 0 and each of the two shows above adds one.
    EXPECT_EQ(overlay.generation(), 2);

    // Without a timer and a badge the new pill must not carry over those of the pill it replaces.
    overlay.show(false, std::nullopt, true);
    EXPECT_FALSE(overlay.model()->timerStart);
    EXPECT_FALSE(overlay.model()->badge);
    EXPECT_TRUE(overlay.model()->isCommand);
}

TEST_F(OverlayTest, LevelsReachOnlyARecordingPill)
{
    overlay.setLevel(0.3f); // nothing up: dropped
    EXPECT_FALSE(overlay.model());

    overlay.show(false, std::nullopt, false);
    const auto model = overlay.model();
    overlay.setLevel(0.4f);
    EXPECT_FLOAT_EQ(model->level(), 0.4f);

    // The second setProcessing() below must be silent, so the signal is counted as well as the
    // phase read.
    int phaseChanges = 0;
    QObject::connect(model.get(), &OverlayModel::phaseChanged, [&] { ++phaseChanges; });
    overlay.setProcessing();
    EXPECT_EQ(model->phase(), OverlayPhase::processing);
    // Entering processing drops the 0.4 set before, so the pill does not freeze at the last level
    // heard.
    EXPECT_FLOAT_EQ(model->level(), 0);
    overlay.setProcessing();
    EXPECT_EQ(phaseChanges, 1);
    overlay.setLevel(0.7f);
    EXPECT_FLOAT_EQ(model->level(), 0);

    overlay.showNotice(QStringLiteral("Done"), true, 2);
    overlay.setLevel(0.7f);
    // A late setProcessing() must not turn the notice back into a processing pill and so lose its
    // message.
    overlay.setProcessing();
    EXPECT_FLOAT_EQ(model->level(), 0);
    EXPECT_EQ(model->phase(), OverlayPhase::notice);
}

TEST_F(OverlayTest, FinishPopsOrFadesAndThenRemovesThePill)
{
    // Times are in seconds after finish(): a success starts to fade at 0.1 and is gone at 0.3, a
    // dismissal fades at once and is gone at 0.25.
    struct Case
    {
        RecordingOverlay::Outcome outcome;
        bool pop;
        double fadeAt;
        double hideAt;
    };
    for (const Case& c : {Case{RecordingOverlay::Outcome::success, true, 0.1, 0.3},
                          Case{RecordingOverlay::Outcome::dismissed, false, 0, 0.25}}) {
        overlay.show(false, std::nullopt, false);
        // Lets the pill rise first, so that shown() turning false later means the fade.
        clock.advance(0);
        const double t0 = clock.elapsed();
        const auto model = overlay.model();
        const qint64 generation = overlay.generation();
        overlay.finish(c.outcome);
        // Both outcomes end in the success phase; only the pop tells them apart.
        EXPECT_EQ(model->phase(), OverlayPhase::success);
        EXPECT_EQ(model->pop(), c.pop);
        // Finishing keeps the generation, because the hide it plans is meant for this same pill.
        EXPECT_EQ(overlay.generation(), generation);
        overlay.finish(c.outcome); // already ended: nothing more
        // For a dismissal the moment before the fade would lie before t0, and the clock would have
        // to go backwards.
        if (c.fadeAt > 0) {
            clock.advanceTo(t0 + c.fadeAt - eps);
            EXPECT_TRUE(model->shown());
        }
        clock.advanceTo(t0 + c.fadeAt);
        EXPECT_FALSE(model->shown());
        clock.advanceTo(t0 + c.hideAt - eps);
        EXPECT_EQ(overlay.model(), model);
        clock.advanceTo(t0 + c.hideAt + eps);
        EXPECT_FALSE(overlay.model());
        EXPECT_FALSE(panelVisible());
        EXPECT_FALSE(overlay.panel()->content());
    }
}

TEST_F(OverlayTest, ANoticeTakesOverTheRecordingPillUntilItsTimeIsUp)
{
    for (const bool processing : {false, true}) {
        SCOPED_TRACE(processing);
        overlay.show(true, QStringLiteral("Command"), true);
        clock.advance(0);
        const double t0 = clock.elapsed();
        const auto model = overlay.model();
        const QDateTime started = *model->timerStart;
        overlay.setLevel(0.5f);
        if (processing)
            overlay.setProcessing();
        // Read after the optional processing step, so the one added below can only come from the
        // notice.
        const qint64 generation = overlay.generation();

        overlay.showNotice(QStringLiteral("Not allowed"), false, 2);
        // The notice reuses the recording's model, which is why timer, badge and command flag
        // survive, yet it counts as a new generation.
        EXPECT_EQ(overlay.model(), model);
        EXPECT_EQ(overlay.generation(), generation + 1);
        EXPECT_EQ(model->phase(), OverlayPhase::notice);
        EXPECT_EQ(model->message(), QStringLiteral("Not allowed"));
        EXPECT_FALSE(model->noticeOK);
        EXPECT_FLOAT_EQ(model->level(), 0);
        EXPECT_EQ(model->timerStart, started);
        EXPECT_EQ(model->badge, QStringLiteral("Command"));
        EXPECT_TRUE(model->isCommand);

        overlay.finish(RecordingOverlay::Outcome::dismissed); // the recording's end
        EXPECT_EQ(model->phase(), OverlayPhase::notice);
        // The clock has not moved since the pill was shown, so t0 is also the notice's start: fade
        // at 2, removal 0.25 later.
        clock.advanceTo(t0 + 2 - eps);
        EXPECT_TRUE(model->shown());
        clock.advanceTo(t0 + 2);
        EXPECT_FALSE(model->shown());
        clock.advanceTo(t0 + 2.25 - eps);
        EXPECT_EQ(overlay.model(), model);
        clock.advanceTo(t0 + 2.25 + eps);
        EXPECT_FALSE(overlay.model());
        EXPECT_FALSE(panelVisible());
    }
}

TEST_F(OverlayTest, AStaleHideLeavesTheNewerPillAlone)
{
    overlay.showNotice(QStringLiteral("First"), true, 2);
    const auto first = overlay.model();
    clock.advanceTo(1);
    overlay.showError(QStringLiteral("Second"));
    const auto second = overlay.model();
    // An error over a notice gets a model of its own, unlike a notice over a recording.
    ASSERT_NE(second, first);
    EXPECT_EQ(overlay.generation(), 2);

    clock.advanceTo(2.25 + eps); // the first message's fade and hide
    // The old fade still runs, but on the first model, which lives on only through this test's
    // pointer.
    EXPECT_FALSE(first->shown());
    EXPECT_TRUE(second->shown());
    EXPECT_EQ(overlay.model(), second);
    EXPECT_TRUE(panelVisible());
    // Raised at 1, shown for 4 and faded for 0.25, the error is gone at 5.25.
    clock.advanceTo(1 + 4.25 + eps); // the error's own four seconds
    EXPECT_FALSE(overlay.model());

    // A recording started while a success pop fades is not removed by the pop's hide.
    overlay.show(false, std::nullopt, false);
    clock.advance(0);
    overlay.finish(RecordingOverlay::Outcome::success);
    const double t0 = clock.elapsed();
    // Between the pop's fade at 0.1 and its hide at 0.3, so the hide is still pending when the new
    // recording starts.
    clock.advanceTo(t0 + 0.2);
    overlay.show(false, std::nullopt, false);
    const auto recording = overlay.model();
    clock.advanceTo(t0 + 1);
    EXPECT_EQ(overlay.model(), recording);
    EXPECT_TRUE(recording->shown());
    EXPECT_TRUE(panelVisible());
}

TEST_F(OverlayTest, ErrorsStayAsLongAsTheirTextTakesToRead)
{
    // The cases fit 1.5 s plus 0.05 s a character, held between 4 and 8: 51 characters give 4.05,
    // 130 give exactly 8, and 200 would give 11.5 but stop at 8.
    struct Case
    {
        int characters;
        double seconds;
    };
    for (const Case& c : {Case{10, 4}, Case{51, 4.05}, Case{130, 8}, Case{200, 8}}) {
        SCOPED_TRACE(c.characters);
        const double t0 = clock.elapsed();
        overlay.showError(QString(c.characters, u'x'));
        const auto model = overlay.model();
        EXPECT_EQ(model->phase(), OverlayPhase::error);
        // No clock step is needed here: an error is up at once, while a recording pill waits a
        // turn.
        EXPECT_TRUE(model->shown());
        EXPECT_EQ(model->shakes(), 1);
        clock.advanceTo(t0 + c.seconds - eps);
        EXPECT_TRUE(model->shown());
        clock.advanceTo(t0 + c.seconds + eps);
        EXPECT_FALSE(model->shown());
        clock.advanceTo(t0 + c.seconds + 0.25 - eps);
        EXPECT_EQ(overlay.model(), model);
        clock.advanceTo(t0 + c.seconds + 0.25 + eps);
        EXPECT_FALSE(overlay.model());
    }

    display.values.reduceMotion = true;
    overlay.showError(QStringLiteral("Still"));
    EXPECT_EQ(overlay.model()->shakes(), 0);
}

TEST_F(OverlayTest, WithTheOverlayOffOnlyNoticesAndErrorsShow)
{
    showOverlay = false;
    overlay.show(true, QStringLiteral("Developer"), false);
    overlay.setProcessing();
    overlay.setLevel(0.5f);
    overlay.finish(RecordingOverlay::Outcome::success);
    // Gives any step planned by the calls above the time to run before the test says that nothing
    // came of them.
    clock.advance(1);
    EXPECT_FALSE(overlay.panel());
    EXPECT_FALSE(overlay.model());
    EXPECT_EQ(overlay.generation(), 0);

    overlay.showNotice(QStringLiteral("Switched"), true, 2);
    EXPECT_EQ(overlay.model()->phase(), OverlayPhase::notice);
    EXPECT_TRUE(panelVisible());
    overlay.showError(QStringLiteral("Sign in"));
    EXPECT_EQ(overlay.model()->phase(), OverlayPhase::error);
    // Only the notice and the error counted; the show dropped by the preference left the counter
    // at 0.
    EXPECT_EQ(overlay.generation(), 2);
}

TEST_F(OverlayTest, WithoutACompositorThePillIsOpaque)
{
    display.values.translucentWindows = false;
    overlay.showNotice(QStringLiteral("Hi"), true, 2);
    EXPECT_TRUE(overlay.model()->reduceTransparency);
    EXPECT_FALSE(overlay.panel()->translucent());

    // Back to the defaults first, so that the opaque setting of the first half does not leak into
    // the contrast check.
    display.values = {};
    display.values.increaseContrast = true;
    overlay.showNotice(QStringLiteral("Hi"), true, 2);
    EXPECT_FALSE(overlay.model()->reduceTransparency);
    EXPECT_TRUE(overlay.model()->increaseContrast);
    EXPECT_TRUE(overlay.panel()->translucent());
}

TEST(OverlayPlacement, BottomCentreOfTheScreenUnderThePointer)
{
    using Area = RecordingOverlay::ScreenArea;
    // The first rectangle is the whole screen and decides which one holds the pointer; the second
    // leaves out the desktop's panel and places the pill. On the primary, x is 960 - 280 = 680 and
    // y is 1040 - 44 - 80 = 916.
    const Area primary{{0, 0, 1920, 1080}, {0, 0, 1920, 1040}};
    const Area right{{1920, 0, 1280, 1024}, {1920, 0, 1280, 1024}};
    const Area above{{0, -1080, 1920, 1080}, {0, -1080, 1920, 1080}};
    const Area narrow{{0, 0, 1513, 982}, {0, 25, 1513, 957}};
    struct Case
    {
        const char* what;
        QPoint mouse;
        QList<Area> screens;
        std::optional<Area> main;
        QRect frame;
    };
    // On the narrow screen the centre is 756.5, less 280 is 476.5, rounded to 477. A pointer
    // outside every screen takes the first one listed, here the right one, and not the main; the
    // main serves only when the list is empty. With neither, the arithmetic runs on an empty area
    // at the origin.
    const Case cases[] = {
        {"above the panel of the primary",
         {960, 540},
         {primary, right},
         primary,
         {680, 1040 - 44 - 80, 560, 80}},
        {"on the right screen",
         {2500, 500},
         {primary, right},
         primary,
         {1920 + 640 - 280, 1024 - 124, 560, 80}},
        {"last pixel of the primary", {1919, 1079}, {primary, right}, primary, {680, 916, 560, 80}},
        {"first pixel of the right screen",
         {1920, 0},
         {primary, right},
         primary,
         {2280, 900, 560, 80}},
        {"on a screen above", {100, -500}, {primary, above}, primary, {680, -124, 560, 80}},
        {"a half point rounds up", {10, 10}, {narrow}, narrow, {477, 982 - 124, 560, 80}},
        {"outside every screen", {5000, 5000}, {right, primary}, primary, {2280, 900, 560, 80}},
        {"no screens listed", {0, 0}, {}, primary, {680, 916, 560, 80}},
        {"no screen at all", {0, 0}, {}, std::nullopt, {-280, -124, 560, 80}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(RecordingOverlay::frameForMouseScreen(c.mouse, c.screens, c.main), c.frame)
            << c.what;
}

} // namespace
