// services: pulse
#include "platform/linux/PulseAudioDevices.h"

#include "PulseControl.h"
#include "TestEnv.h"

#include <algorithm>

namespace {

// Queries PulseAudioDevices about a live sound server: which inputs it lists, their transport, and
// which one is the default. Two tests load an extra microphone through pulsetest::Module and ask
// the same PulseAudioDevices object again after unloading it, so its answers have to follow the
// server's current state. The last test points the object at an address without a server.
// findByName returns a pointer into the caller's vector, so that vector must outlive the pointer.
const AudioDevice* findByName(const std::vector<AudioDevice>& devices, const QString& name)
{
    const auto it = std::find_if(devices.begin(), devices.end(),
                                 [&](const AudioDevice& d) { return d.name == name; });
    return it == devices.end() ? nullptr : &*it;
}

} // namespace

TEST(PulseAudioDevices, ListsTheMicrophoneButNoMonitor)
{
    OMBRIX_REQUIRE_SERVICE("pulse");
    PulseAudioDevices devices;
    const auto inputs = devices.inputs();
    const AudioDevice* mic = findByName(inputs, QStringLiteral("ombrix_mic"));
    ASSERT_NE(mic, nullptr);
    EXPECT_EQ(mic->description, QStringLiteral("Test Microphone"));
    EXPECT_EQ(mic->transport, AudioTransport::usb);
    // The server has two monitors (of the null sink and the signal sink); neither is an input.
    for (const AudioDevice& d : inputs)
        EXPECT_FALSE(d.name.endsWith(QLatin1String(".monitor"))) << d.name.toStdString();
    EXPECT_EQ(devices.defaultInput(), QStringLiteral("ombrix_mic"));
}

TEST(PulseAudioDevices, SeesDevicesComeAndGoWithTheirTransport)
{
    OMBRIX_REQUIRE_SERVICE("pulse");
    PulseAudioDevices devices;
    // The last row covers the fallback: a bus named "isa" has to come out as unknown, not as one
    // of the named transports.
    const struct
    {
        const char* name;
        const char* bus;
        AudioTransport transport;
    } cases[] = {
        {"headset_mic", "bluetooth", AudioTransport::bluetooth},
        {"card_mic", "pci", AudioTransport::pci},
        {"odd_mic", "isa", AudioTransport::unknown},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        pulsetest::Module module(pulsetest::extraMicrophone(
            QString::fromLatin1(c.name), QStringLiteral("Extra"), QString::fromLatin1(c.bus)));
        ASSERT_TRUE(module.loaded());
        // Kept in a variable because d points into it and is read several lines further down.
        const auto plugged = devices.inputs();
        const AudioDevice* d = findByName(plugged, QString::fromLatin1(c.name));
        ASSERT_NE(d, nullptr);
        EXPECT_EQ(d->transport, c.transport);
        EXPECT_NE(d->index, findByName(plugged, QStringLiteral("ombrix_mic"))->index);
        module.unload();
        // A temporary list is enough here: it lives until the comparison is done, and the pointer
        // is only compared with null.
        EXPECT_EQ(findByName(devices.inputs(), QString::fromLatin1(c.name)), nullptr);
    }
}

TEST(PulseAudioDevices, DefaultFollowsTheServer)
{
    OMBRIX_REQUIRE_SERVICE("pulse");
    PulseAudioDevices devices;
    pulsetest::Module module(
        pulsetest::extraMicrophone(QStringLiteral("other_mic"), QStringLiteral("Other")));
    ASSERT_TRUE(module.loaded());
    ASSERT_TRUE(pulsetest::pactl({"set-default-source", "other_mic"}));
    EXPECT_EQ(devices.defaultInput(), QStringLiteral("other_mic"));
    module.unload(); // the server picks another default
    EXPECT_NE(devices.defaultInput(), QStringLiteral("other_mic"));
    // Puts the default back to the microphone that ListsTheMicrophoneButNoMonitor expects, since
    // the setting belongs to the server and outlives this test.
    ASSERT_TRUE(pulsetest::pactl({"set-default-source", "ombrix_mic"}));
    EXPECT_EQ(devices.defaultInput(), QStringLiteral("ombrix_mic"));
}

TEST(PulseAudioDevices, NoServerMeansNoDevices)
{
    PulseAudioDevices devices("unix:/nonexistent/ombrix-pulse");
    EXPECT_TRUE(devices.inputs().empty());
    EXPECT_EQ(devices.defaultInput(), std::nullopt);
}
