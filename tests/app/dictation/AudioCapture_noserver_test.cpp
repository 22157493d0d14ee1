// Without any sound server (no "pulse" service): no microphone, reported as such.
#include "app/dictation/AudioCapture.h"

#include "app/dictation/InputDevices.h"
#include "platform/linux/PulseAudioDevices.h"
#include "platform/linux/QtAudioInput.h"

#include <gtest/gtest.h>

TEST(AudioCaptureWithoutServer, StartReportsNoMicrophone)
{
    PulseAudioDevices devices;
    EXPECT_TRUE(InputDevices::all(devices).empty());
    EXPECT_EQ(InputDevices::systemDefault(devices), std::nullopt);
    QtAudioInput input;
    AudioCapture capture(devices, input);
    const auto error = capture.start();
    ASSERT_TRUE(error.has_value());
    EXPECT_EQ(*error, AudioCapture::StartError(AudioCapture::CaptureError::noInput));
    EXPECT_FALSE(capture.isRunning());
    capture.stop(); // nothing to stop
}
