#pragma once
// The user's answer to the GNOME portal's "Remote desktop" question, given over the
// accessibility bus by tests/support/remote-desktop-consent while the test goes on: start it
// before (or while) the portal asks, keep the event loop running, then see whether it answered.
#include "TestEnv.h"

#include <QProcess>

class RemoteDesktopConsent
{
public:
    enum class Answer { grant, decline };

    explicit RemoteDesktopConsent(Answer answer, int timeoutSeconds = 20)
    {
        m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        m_process.start(
            QStringLiteral(OMBRIX_SOURCE_DIR "/tests/support/remote-desktop-consent"),
            {answer == Answer::grant ? QStringLiteral("grant") : QStringLiteral("decline"),
             QString::number(timeoutSeconds)});
    }
    ~RemoteDesktopConsent()
    {
        if (m_process.state() != QProcess::NotRunning) {
            m_process.kill();
            m_process.waitForFinished(2000);
        }
    }
    // Waits, running the event loop, until the window was answered (true) or the helper gave up.
    bool answered(int timeoutMs = 25000)
    {
        testenv::waitFor([&] { return m_process.state() == QProcess::NotRunning; }, timeoutMs);
        return m_process.state() == QProcess::NotRunning &&
               m_process.exitStatus() == QProcess::NormalExit && m_process.exitCode() == 0;
    }

private:
    QProcess m_process;
};
