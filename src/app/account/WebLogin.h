#pragma once
// The browser step of a sign-in: opens the start URL in the user's browser and waits for
// the browser to come back on the application's URL scheme. Only the one callback that a
// waiting sign-in expects is taken: any local program or web page can open a
// "parlora://auth" link, so a callback with no sign-in waiting, or a second one, is dropped.
// GUI thread only.
#include <QString>
#include <QUrl>

#include <functional>
#include <optional>

class WebLogin
{
public:
    // Opens a URL in the user's default browser; false when nothing could open it.
    using Browser = std::function<bool(const QUrl&)>;
    // The callback URL's raw text, or none when the user cancelled; `failed` when the browser
    // could not be started.
    struct Outcome
    {
        std::optional<QString> callbackURL;
        bool failed = false;
    };
    using Completion = std::function<void(const Outcome&)>;

    explicit WebLogin(Browser browser);

    // True while a sign-in waits for its callback; a second start is then refused.
    bool isOpen() const { return bool(m_completion); }

    // Opens the browser and returns; the completion runs exactly once: with the callback,
    // on cancel(), or at once when the browser could not be opened.
    void start(const QUrl& url, Completion completion);

    // A "parlora://auth" link that reached the application. Taken (true) only while a
    // sign-in waits; the wait then ends, so a repeated link finds none.
    bool accept(const QString& rawURL);

    // Gives up the wait: the completion runs as a cancellation.
    void cancel();

private:
    void finish(const Outcome& outcome);

    Browser m_browser;
    Completion m_completion;
};
