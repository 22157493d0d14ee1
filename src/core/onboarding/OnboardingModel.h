#pragma once
// The state of the first-run window: the page shown, whether the three permissions dictation
// needs are granted, whether the Fn-key warning applies, the practice text, whether a
// dictation arrived while the practice page was shown, and the launch-at-login choice. It
// holds no window and navigates nowhere by itself; nothing of it is saved, so every run
// starts from the initial values. GUI thread only.
#include <QObject>
#include <QString>

#include <array>
#include <functional>
#include <optional>

class OnboardingModel : public QObject
{
    Q_OBJECT
    Q_PROPERTY(Step step READ step WRITE setStep NOTIFY stepChanged)
    Q_PROPERTY(bool mic READ mic NOTIFY micChanged)
    Q_PROPERTY(bool accessibility READ accessibility NOTIFY accessibilityChanged)
    Q_PROPERTY(bool inputMonitoring READ inputMonitoring NOTIFY inputMonitoringChanged)
    Q_PROPERTY(bool fnWarning READ fnWarning NOTIFY fnWarningChanged)
    Q_PROPERTY(QString tryText READ tryText WRITE setTryText NOTIFY tryTextChanged)
    Q_PROPERTY(bool dictated READ dictated WRITE setDictated NOTIFY dictatedChanged)
    Q_PROPERTY(
        bool launchAtLogin READ launchAtLogin WRITE setLaunchAtLogin NOTIFY launchAtLoginChanged)
public:
    enum class Step { welcome = 0, permissions = 1, signIn = 2, tryIt = 3, done = 4 };
    Q_ENUM(Step)
    static constexpr std::array<Step, 5> allSteps{Step::welcome, Step::permissions, Step::signIn,
                                                  Step::tryIt, Step::done};
    // The step of a raw value; none outside 0...4.
    static std::optional<Step> stepFromRaw(int raw);

    // Where refresh() reads the states and allowMicrophone() asks; an absent probe reads
    // false and an absent action does nothing.
    struct Probe
    {
        std::function<bool()> mic;
        std::function<bool()> accessibility;
        std::function<bool()> inputMonitoring;
        std::function<bool()> fnWarning; // over the dictation shortcuts only
        // The microphone decision was never made, so asking shows the system's question.
        std::function<bool()> micUndecided;
        // Asks for microphone access; the completion comes later on the context's thread.
        std::function<void(QObject* context, std::function<void(bool)> completion)> requestMic;
        std::function<void()> openMicSettings;
    };

    explicit OnboardingModel(Probe probe = {}, QObject* parent = nullptr);

    Step step() const { return m_step; }
    // Arriving at the practice page from another page clears the success mark.
    void setStep(Step step);
    bool mic() const { return m_mic; }
    bool accessibility() const { return m_accessibility; }
    bool inputMonitoring() const { return m_inputMonitoring; }
    bool fnWarning() const { return m_fnWarning; }
    const QString& tryText() const { return m_tryText; }
    void setTryText(const QString& text);
    bool dictated() const { return m_dictated; }
    void setDictated(bool dictated);
    bool launchAtLogin() const { return m_launchAtLogin; }
    void setLaunchAtLogin(bool on);

    // Re-reads the permissions and the Fn-key warning; only values that changed notify.
    void refresh();
    // The microphone row's action: asks when never decided, else opens the settings page.
    void allowMicrophone();

Q_SIGNALS:
    void stepChanged();
    void micChanged();
    void accessibilityChanged();
    void inputMonitoringChanged();
    void fnWarningChanged();
    void tryTextChanged();
    void dictatedChanged();
    void launchAtLoginChanged();

private:
    Probe m_probe;
    Step m_step = Step::welcome;
    bool m_mic = false;
    bool m_accessibility = false;
    bool m_inputMonitoring = false;
    bool m_fnWarning = false;
    QString m_tryText;
    bool m_dictated = false;
    bool m_launchAtLogin = true;
};
