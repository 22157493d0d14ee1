#include "app/dictation/AudioDucker.h"

#include "core/audio/Ducking.h"
#include "core/common/JsonFields.h"
#include "core/common/Log.h"
#include "core/settings/DefaultsStore.h"

#include <QJsonDocument>
#include <QJsonObject>

#include <algorithm>
#include <cmath>

namespace {

QString key()
{
    return QString::fromLatin1(AudioDucker::pendingRestoreKey);
}

// Volumes run from 0 to 1; an output the user had above its normal volume (the server
// allows that) gets exactly that volume back instead of being cut to 1.
float clampVolume(float v, float upper)
{
    return std::clamp(v, 0.0f, std::max(1.0f, upper));
}

} // namespace

AudioDucker::AudioDucker(OutputVolume& volume, DefaultsStore& store)
    : m_volume(volume)
    , m_store(store)
{
    m_fadeTimer.setTimerType(Qt::PreciseTimer);
    m_fadeTimer.setInterval(fadeStepMs);
    QObject::connect(&m_fadeTimer, &QTimer::timeout, [this] { fadeStep(); });
}

void AudioDucker::duck(double ratio)
{
    if (m_state)
        return;
    const auto device = m_volume.defaultOutput();
    if (!device || !m_volume.isSettable(*device))
        return;
    const auto current = m_volume.volume(*device);
    if (!current)
        return;
    // A duck that cuts into a restore fade starts from where that fade was going, unless
    // the user moved the volume meanwhile; the momentary volume would lower the output a
    // little more with every quick recording.
    float original = *current;
    if (m_fade && m_fade->restoring && m_fade->device == *device &&
        (!m_fade->lastSet ||
         std::fabs(*current - *m_fade->lastSet) <= Ducking::userChangeTolerance))
        original = m_fade->to;
    const auto target = Ducking::target(original, ratio);
    if (!target)
        return;
    m_state = State{*device, original, *target, std::nullopt};

    QJsonObject record{{QStringLiteral("deviceID"), *device},
                       {QStringLiteral("original"), double(original)},
                       {QStringLiteral("ducked"), double(*target)}};
    if (const auto error =
            m_store.setData(key(), QJsonDocument(record).toJson(QJsonDocument::Compact)))
        qCWarning(logApp, "볼륨 복원 기록 실패: %s", qUtf8Printable(error->description()));

    fade(*device, *current, *target, false);
}

void AudioDucker::restore(bool immediate)
{
    if (!m_state)
        return;
    const State state = *m_state;
    m_state.reset();
    cancelFade();
    m_store.remove(key());

    const auto device = m_volume.defaultOutput();
    if (!device || *device != state.device)
        return;
    const auto current = m_volume.volume(*device);
    if (!current)
        return;
    // Compared with what the ducker itself set last, so a restore that cuts into the
    // ducking fade does not take the fade's own step for a change by the user.
    const float reference = state.lastSet.value_or(state.ducked);
    if (!Ducking::restoreVolume(state.original, reference, *current))
        return;
    if (immediate)
        setVolume(*device, state.original, state.original);
    else
        fade(*device, *current, state.original, true);
}

void AudioDucker::recoverIfNeeded()
{
    const auto data = m_store.data(key());
    if (!data)
        return;
    JsonFields record(QJsonDocument::fromJson(*data).object());
    const QString device =
        record.required<QString>(u"deviceID", [](const QString& id) { return !id.isEmpty(); });
    const double original = record.required<double>(u"original");
    const double ducked = record.required<double>(u"ducked");
    if (!record.ok()) {
        qCInfo(logApp, "볼륨 복원 기록을 읽을 수 없습니다");
        return;
    }
    m_store.remove(key());

    const auto output = m_volume.defaultOutput();
    if (!output || *output != device)
        return;
    const auto current = m_volume.volume(*output);
    if (!current)
        return;
    const auto restored = Ducking::restoreVolume(float(original), float(ducked), *current);
    if (restored)
        setVolume(*output, *restored, *restored);
}

void AudioDucker::fade(const QString& device, float from, float to, bool restoring)
{
    cancelFade();
    m_fade = Fade{device, from, to, restoring, 0, std::nullopt};
    fadeStep(); // the first step at once
    if (m_fade)
        m_fadeTimer.start();
}

void AudioDucker::fadeStep()
{
    if (!m_fade) {
        m_fadeTimer.stop();
        return;
    }
    Fade& f = *m_fade;
    ++f.step;
    const float v = f.from + (f.to - f.from) * float(f.step) / float(fadeSteps);
    const float upper = std::max(f.from, f.to);
    setVolume(f.device, v, upper);
    const float set = clampVolume(v, upper);
    f.lastSet = set;
    if (!f.restoring && m_state && m_state->device == f.device)
        m_state->lastSet = set;
    if (f.step >= fadeSteps)
        cancelFade();
}

void AudioDucker::setVolume(const QString& device, float volume, float upper)
{
    m_volume.setVolume(device, clampVolume(volume, upper));
}

void AudioDucker::cancelFade()
{
    m_fadeTimer.stop();
    m_fade.reset();
}
