// The first-run state: its initial values, refreshes that notify only what changed, the
// practice page's success mark across steps, and the microphone row's action.
#include "core/onboarding/OnboardingModel.h"

#include <QCoreApplication>
#include <gtest/gtest.h>

namespace {

// Counts a signal's emissions, as the observing views would see them.
struct Count
{
    template <typename Signal> Count(OnboardingModel* model, Signal signal)
    {
        QObject::connect(model, signal, model, [this] { ++n; });
    }
    int count() const { return n; }
    int n = 0;
};

using Step = OnboardingModel::Step;

struct Desk
{
    bool mic = false, ax = false, im = false, fn = false, undecided = false;
    int asked = 0, opened = 0;
    std::function<void(bool)> answer = {}; // the pending answer to a microphone question

    OnboardingModel::Probe probe()
    {
        return {
            .mic = [this] { return mic; },
            .accessibility = [this] { return ax; },
            .inputMonitoring = [this] { return im; },
            .fnWarning = [this] { return fn; },
            .micUndecided = [this] { return undecided; },
            .requestMic =
                [this](QObject*, std::function<void(bool)> completion) {
                    ++asked;
                    answer = std::move(completion);
                },
            .openMicSettings = [this] { ++opened; },
        };
    }
};

TEST(OnboardingModel, StartsAtWelcomeWithNothingReadAndStepsByRawValue)
{
    Desk desk{.mic = true, .ax = true, .im = true, .fn = true};
    OnboardingModel model(desk.probe());
    EXPECT_EQ(model.step(), Step::welcome);
    // Nothing is read before the first refresh.
    EXPECT_FALSE(model.mic() || model.accessibility() || model.inputMonitoring() ||
                 model.fnWarning() || model.dictated());
    EXPECT_TRUE(model.tryText().isEmpty());
    EXPECT_TRUE(model.launchAtLogin());

    for (int raw = 0; raw < 5; ++raw)
        EXPECT_EQ(OnboardingModel::stepFromRaw(raw), OnboardingModel::allSteps[raw]);
    EXPECT_EQ(OnboardingModel::stepFromRaw(-1), std::nullopt);
    EXPECT_EQ(OnboardingModel::stepFromRaw(5), std::nullopt);
}

TEST(OnboardingModel, RefreshNotifiesOnlyWhatChanged)
{
    Desk desk;
    OnboardingModel model(desk.probe());
    Count mic(&model, &OnboardingModel::micChanged);
    Count ax(&model, &OnboardingModel::accessibilityChanged);
    Count im(&model, &OnboardingModel::inputMonitoringChanged);
    Count fn(&model, &OnboardingModel::fnWarningChanged);

    desk.mic = desk.im = true;
    model.refresh();
    EXPECT_TRUE(model.mic());
    EXPECT_FALSE(model.accessibility());
    EXPECT_TRUE(model.inputMonitoring());
    EXPECT_EQ((std::array{mic.count(), ax.count(), im.count(), fn.count()}),
              (std::array{1, 0, 1, 0}));

    // The once-a-second refresh finds nothing new and publishes nothing.
    model.refresh();
    EXPECT_EQ((std::array{mic.count(), ax.count(), im.count(), fn.count()}),
              (std::array{1, 0, 1, 0}));

    desk.ax = desk.fn = true;
    desk.mic = false;
    model.refresh();
    EXPECT_FALSE(model.mic());
    EXPECT_TRUE(model.accessibility());
    EXPECT_TRUE(model.fnWarning());
    EXPECT_EQ((std::array{mic.count(), ax.count(), im.count(), fn.count()}),
              (std::array{2, 1, 1, 1}));
}

TEST(OnboardingModel, ArrivingAtThePracticePageClearsTheSuccessMark)
{
    struct Case
    {
        Step from;
        Step to;
        bool dictatedAfter;
    } cases[] = {
        {Step::signIn, Step::tryIt, false},  // arriving clears it
        {Step::tryIt, Step::tryIt, true},    // staying keeps it
        {Step::tryIt, Step::done, true},     // leaving keeps it
        {Step::welcome, Step::tryIt, false}, // from anywhere
    };
    for (const Case& c : cases) {
        OnboardingModel model;
        model.setStep(c.from);
        model.setDictated(true);
        Count steps(&model, &OnboardingModel::stepChanged);
        model.setStep(c.to);
        EXPECT_EQ(model.dictated(), c.dictatedAfter) << int(c.from) << "->" << int(c.to);
        EXPECT_EQ(steps.count(), 1); // an equal step notifies too
    }

    // Away and back again: the mark of the earlier visit is gone.
    OnboardingModel model;
    model.setStep(Step::tryIt);
    model.setDictated(true);
    model.setStep(Step::done);
    model.setStep(Step::tryIt);
    EXPECT_FALSE(model.dictated());
}

TEST(OnboardingModel, MicrophoneRowAsksOnlyWhenNeverDecided)
{
    // Decided (granted, denied or restricted): the settings page, no question.
    {
        Desk desk;
        OnboardingModel model(desk.probe());
        model.allowMicrophone();
        EXPECT_EQ(desk.asked, 0);
        EXPECT_EQ(desk.opened, 1);
    }
    // Undecided: the question; its answer re-reads the state, whatever the granted flag says.
    {
        Desk desk{.undecided = true};
        OnboardingModel model(desk.probe());
        model.allowMicrophone();
        EXPECT_EQ(desk.asked, 1);
        EXPECT_EQ(desk.opened, 0);
        desk.mic = true;
        desk.answer(false);
        EXPECT_TRUE(model.mic());
    }
    // An answer after the model is gone does nothing.
    {
        Desk desk{.undecided = true};
        auto model = std::make_unique<OnboardingModel>(desk.probe());
        model->allowMicrophone();
        model.reset();
        desk.answer(true);
    }
}

} // namespace
