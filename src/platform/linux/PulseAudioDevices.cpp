/*
 * Lists the PulseAudio sources that can serve as microphones and names the default one. Both
 * queries share one connection that is not thread-safe, so each holds the mutex from getting the
 * context to the end of its wait; the callbacks run inside that wait and fill the caller's local
 * variable through userdata.
 */
#include "platform/linux/PulseAudioDevices.h"

#include <pulse/introspect.h>
#include <pulse/proplist.h>

namespace {

QString property(const pa_proplist* list, const char* key)
{
    const char* value = list ? pa_proplist_gets(list, key) : nullptr;
    return value ? QString::fromUtf8(value) : QString();
}

struct SourceList
{
    std::vector<AudioDevice> devices;
};

void collectSource(pa_context*, const pa_source_info* info, int eol, void* userdata)
{
    // The list ends with a call that carries no source, only a non-zero eol.
    if (eol || !info)
        return;
    // A monitor records what an output plays; it is never offered as a microphone.
    if (info->monitor_of_sink != PA_INVALID_INDEX ||
        property(info->proplist, PA_PROP_DEVICE_CLASS) == QLatin1String("monitor"))
        return;
    if (info->channel_map.channels == 0)
        return;
    AudioDevice device;
    device.index = info->index;
    device.name = QString::fromUtf8(info->name ? info->name : "");
    device.description = QString::fromUtf8(info->description ? info->description : "");
    // A missing or unrecognised bus name gives the unknown transport; the device is still listed.
    device.transport = fromRaw<AudioTransport>(property(info->proplist, PA_PROP_DEVICE_BUS))
                           .value_or(AudioTransport::unknown);
    if (device.name.isEmpty() || device.description.isEmpty())
        return;
    static_cast<SourceList*>(userdata)->devices.push_back(std::move(device));
}

void collectDefaultSource(pa_context*, const pa_server_info* info, void* userdata)
{
    if (info && info->default_source_name)
        *static_cast<QString*>(userdata) = QString::fromUtf8(info->default_source_name);
}

} // namespace

PulseAudioDevices::PulseAudioDevices(QByteArray server)
    : m_connection(std::move(server))
{}

std::vector<AudioDevice> PulseAudioDevices::inputs()
{
    QMutexLocker lock(&m_mutex);
    pa_context* context = m_connection.context();
    if (!context)
        return {};
    // The callback writes to this local, which is sound because wait() cancels an unfinished query
    // before it returns. A partly filled list is discarded.
    SourceList list;
    if (!m_connection.wait(pa_context_get_source_info_list(context, collectSource, &list)))
        return {};
    // A member of a local is not moved implicitly, so without std::move the vector would be
    // copied.
    return std::move(list.devices);
}

std::optional<QString> PulseAudioDevices::defaultInput()
{
    QMutexLocker lock(&m_mutex);
    pa_context* context = m_connection.context();
    if (!context)
        return std::nullopt;
    QString name;
    if (!m_connection.wait(pa_context_get_server_info(context, collectDefaultSource, &name)) ||
        name.isEmpty())
        return std::nullopt;
    return name;
}
