#include "core/onboarding/OnboardingModel.h"

#include <QPointer>

namespace {

bool read(const std::function<bool()>& probe)
{
    return probe ? probe() : false;
}

} // namespace

std::optional<OnboardingModel::Step> OnboardingModel::stepFromRaw(int raw)
{
    if (raw < 0 || raw >= int(allSteps.size()))
        return std::nullopt;
    return allSteps[std::size_t(raw)];
}

OnboardingModel::OnboardingModel(Probe probe, QObject* parent)
    : QObject(parent)
    , m_probe(std::move(probe))
{}

void OnboardingModel::setStep(Step step)
{
    const Step previous = m_step;
    m_step = step;
    // Every assignment notifies, an equal one too, as the pages redraw on it.
    Q_EMIT stepChanged();
    if (step == Step::tryIt && previous != Step::tryIt)
        setDictated(false);
}

void OnboardingModel::setTryText(const QString& text)
{
    if (text == m_tryText)
        return;
    m_tryText = text;
    Q_EMIT tryTextChanged();
}

void OnboardingModel::setDictated(bool dictated)
{
    if (dictated == m_dictated)
        return;
    m_dictated = dictated;
    Q_EMIT dictatedChanged();
}

void OnboardingModel::setLaunchAtLogin(bool on)
{
    if (on == m_launchAtLogin)
        return;
    m_launchAtLogin = on;
    Q_EMIT launchAtLoginChanged();
}

void OnboardingModel::refresh()
{
    // All four are read before any is assigned, so observers never see a half-read state.
    const bool mic = read(m_probe.mic);
    const bool accessibility = read(m_probe.accessibility);
    const bool inputMonitoring = read(m_probe.inputMonitoring);
    const bool fnWarning = read(m_probe.fnWarning);
    if (mic != m_mic) {
        m_mic = mic;
        Q_EMIT micChanged();
    }
    if (accessibility != m_accessibility) {
        m_accessibility = accessibility;
        Q_EMIT accessibilityChanged();
    }
    if (inputMonitoring != m_inputMonitoring) {
        m_inputMonitoring = inputMonitoring;
        Q_EMIT inputMonitoringChanged();
    }
    if (fnWarning != m_fnWarning) {
        m_fnWarning = fnWarning;
        Q_EMIT fnWarningChanged();
    }
}

void OnboardingModel::allowMicrophone()
{
    if (!read(m_probe.micUndecided) || !m_probe.requestMic) {
        // The decision was made; only the settings page can change it.
        if (m_probe.openMicSettings)
            m_probe.openMicSettings();
        return;
    }
    QPointer<OnboardingModel> self(this);
    // The answer itself is not used: the refresh reads the state again.
    m_probe.requestMic(this, [self](bool) {
        if (self)
            self->refresh();
    });
}
