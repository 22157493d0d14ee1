/*
 * Keeps one sign-in's completion while the browser is away: start() stores it, and accept(),
 * cancel() or a failed launch uses it up through finish().
 */
#include "app/account/WebLogin.h"

#include "core/common/Log.h"

WebLogin::WebLogin(Browser browser)
    : m_browser(std::move(browser))
{}

void WebLogin::start(const QUrl& url, Completion completion)
{
    // Stored first, because finish() calls whatever is stored and a failed launch reports at once.
    m_completion = std::move(completion);
    if (!m_browser(url))
        finish(Outcome{std::nullopt, true});
}

bool WebLogin::accept(const QString& rawURL)
{
    if (!isOpen()) {
        qCInfo(logApp) << "기다리는 로그인이 없어 로그인 콜백을 무시합니다";
        return false;
    }
    finish(Outcome{rawURL, false});
    return true;
}

void WebLogin::cancel()
{
    if (isOpen())
        finish(Outcome{});
}

void WebLogin::finish(const Outcome& outcome)
{
    // Cleared before it runs, so the completion may start another sign-in.
    Completion completion = std::move(m_completion);
    m_completion = nullptr;
    completion(outcome);
}
