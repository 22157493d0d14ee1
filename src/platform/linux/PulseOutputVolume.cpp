/*
 * Reads and sets the volume of PulseAudio sinks, where 1.0 stands for PA_VOLUME_NORM. Each public
 * method holds the mutex for its whole exchange, because they share one connection. Setting a
 * volume reads the sink first and then writes its channel volumes back in changed form.
 */
#include "platform/linux/PulseOutputVolume.h"

#include <pulse/introspect.h>
#include <pulse/volume.h>

#include <algorithm>
#include <cmath>

namespace {

struct SinkVolume
{
    // Tells a sink that was never reported from one whose volume is zero.
    bool found = false;
    pa_cvolume volume{};
};

void collectSinkVolume(pa_context*, const pa_sink_info* info, int eol, void* userdata)
{
    if (eol || !info)
        return;
    auto* out = static_cast<SinkVolume*>(userdata);
    out->found = true;
    out->volume = info->volume;
}

void collectDefaultSink(pa_context*, const pa_server_info* info, void* userdata)
{
    if (info && info->default_sink_name)
        *static_cast<QString*>(userdata) = QString::fromUtf8(info->default_sink_name);
}

void collectSuccess(pa_context*, int success, void* userdata)
{
    *static_cast<bool*>(userdata) = success != 0;
}

// Needs the caller to hold the mutex. An unknown name, a failed query and an invalid volume all
// give no value.
std::optional<SinkVolume> readSink(PulseConnection& connection, const QString& name)
{
    pa_context* context = connection.context();
    if (!context || name.isEmpty())
        return std::nullopt;
    SinkVolume sink;
    const QByteArray utf8 = name.toUtf8();
    if (!connection.wait(pa_context_get_sink_info_by_name(context, utf8.constData(),
                                                          collectSinkVolume, &sink)) ||
        !sink.found || !pa_cvolume_valid(&sink.volume))
        return std::nullopt;
    return sink;
}

} // namespace

PulseOutputVolume::PulseOutputVolume(QByteArray server)
    : m_connection(std::move(server))
{}

std::optional<QString> PulseOutputVolume::defaultOutput()
{
    QMutexLocker lock(&m_mutex);
    pa_context* context = m_connection.context();
    if (!context)
        return std::nullopt;
    QString name;
    if (!m_connection.wait(pa_context_get_server_info(context, collectDefaultSink, &name)) ||
        name.isEmpty())
        return std::nullopt;
    return name;
}

std::optional<float> PulseOutputVolume::volume(const QString& output)
{
    QMutexLocker lock(&m_mutex);
    const auto sink = readSink(m_connection, output);
    if (!sink)
        return std::nullopt;
    // The loudest channel counts: 65536 on the left and 32768 on the right give 1.0. An amplified
    // sink gives more than 1.
    return static_cast<float>(pa_cvolume_max(&sink->volume)) / static_cast<float>(PA_VOLUME_NORM);
}

bool PulseOutputVolume::isSettable(const QString& output)
{
    // Every PulseAudio sink has a volume of its own (in software where the hardware has
    // none), so an existing sink is always settable.
    QMutexLocker lock(&m_mutex);
    return readSink(m_connection, output).has_value();
}

bool PulseOutputVolume::setVolume(const QString& output, float volume)
{
    // NaN would pass through the clamp below, and rounding it to an integer has no defined result.
    if (!std::isfinite(volume))
        return false;
    QMutexLocker lock(&m_mutex);
    // The present channel volumes are needed for the balance: setting 0.5 on channels at 65536 and
    // 32768 gives 32768 and 16384.
    auto sink = readSink(m_connection, output);
    if (!sink)
        return false;
    // Negative input becomes 0, and the upper bound keeps the result within PulseAudio's range;
    // 0.5 gives 32768.
    const double raw =
        std::clamp(static_cast<double>(volume), 0.0, double(PA_VOLUME_MAX) / PA_VOLUME_NORM) *
        PA_VOLUME_NORM;
    const auto target = static_cast<pa_volume_t>(std::lround(raw));
    // Scaling keeps the balance; a fully muted-to-zero sink has none left to keep.
    if (pa_cvolume_max(&sink->volume) == PA_VOLUME_MUTED)
        pa_cvolume_set(&sink->volume, sink->volume.channels, target);
    else
        pa_cvolume_scale(&sink->volume, target);
    // An operation can finish and still report failure, so both the wait and the server's answer
    // have to succeed.
    bool success = false;
    const QByteArray utf8 = output.toUtf8();
    // Asked for again, since the server may have gone after the read; a null context then returns
    // false.
    pa_context* context = m_connection.context();
    return context &&
           m_connection.wait(pa_context_set_sink_volume_by_name(
               context, utf8.constData(), &sink->volume, collectSuccess, &success)) &&
           success;
}
