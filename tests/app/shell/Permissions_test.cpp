// The microphone request answers later on the caller's thread, never inside the call, and not
// at all once its context is gone; Accessibility trust is the accessibility layer's.
#include "app/shell/Permissions.h"

#include "FakeAccessibility.h"
#include "TestEnv.h"

#include <QThread>
#include <gtest/gtest.h>

namespace {

// Stands in for the system so the test sets the microphone state and reads back which panes were
// asked for. The request is made from the test's thread, its answer is awaited there, and a second
// request loses its context before it can answer. Trust comes from the separate accessibility
// fake.
struct FakeSystem : SystemPermissions
{
    bool microphone = true;
    std::vector<Pane> opened;
    bool microphoneAuthorized() override { return microphone; }
    bool inputMonitoringGranted() override { return false; }
    bool openPane(Pane pane) override
    {
        opened.push_back(pane);
        return false;
    }
    bool canOpenPane(Pane) override { return false; }
};

} // namespace

TEST(Permissions, MicrophoneAnswerArrivesLaterOnTheContextThread)
{
    FakeSystem system;
    FakeAccessibility accessibility;
    accessibility.trusted = false;
    Permissions permissions(system, accessibility);

    std::optional<bool> answer;
    QThread* answeredOn = nullptr;
    QObject context;
    permissions.requestMicrophone(&context, [&](bool granted) {
        answer = granted;
        answeredOn = QThread::currentThread();
    });
    // Still empty right after the call: an answer given inside it would fail here.
    EXPECT_FALSE(answer.has_value());
    ASSERT_TRUE(testenv::waitFor([&] { return answer.has_value(); }));
    EXPECT_TRUE(*answer);
    EXPECT_EQ(answeredOn, QThread::currentThread());

    bool called = false;
    auto gone = std::make_unique<QObject>();
    permissions.requestMicrophone(gone.get(), [&](bool) { called = true; });
    // The context goes before any event is processed, so running the events next would expose an
    // answer that was still delivered.
    gone.reset();
    QCoreApplication::processEvents();
    EXPECT_FALSE(called);

    EXPECT_FALSE(permissions.accessibilityTrusted());
    // Changed after Permissions was built, so the next check fails if trust was remembered from
    // the earlier question.
    accessibility.trusted = true;
    EXPECT_TRUE(permissions.accessibilityTrusted());
    permissions.openSettings(Permissions::Pane::inputMonitoring);
    EXPECT_EQ(system.opened,
              std::vector<SystemPermissions::Pane>{Permissions::Pane::inputMonitoring});
}
