#pragma once
// Recording doubles of the dictation flow's ports: each keeps a log of the calls it got, in
// order, as short words ("show", "finish:success", "duck:0.2").
#include "app/dictation/AccountPort.h"
#include "app/dictation/CapturePort.h"
#include "app/dictation/CommandPort.h"
#include "app/dictation/DuckingPort.h"
#include "app/dictation/HistoryPort.h"
#include "app/dictation/NetworkPort.h"
#include "app/dictation/OverlayPort.h"
#include "app/dictation/ShortcutPort.h"
#include "platform/SystemPermissions.h"

#include <QList>
#include <QMutex>
#include <QPromise>
#include <QStringList>

#include <functional>

class RecordingCapture : public CapturePort
{
public:
    QStringList calls;
    std::optional<QString> startError; // the next start fails with it
    bool running = false;
    QByteArray lastChunk = QByteArray(1600, '\x01'); // handed over at stop, as a real one does
    ChunkHandler onChunk;
    LevelHandler onLevel;
    InterruptHandler onInterrupted;

    void setOnChunk(ChunkHandler h) override { onChunk = std::move(h); }
    void setOnLevel(LevelHandler h) override { onLevel = std::move(h); }
    void setOnInterrupted(InterruptHandler h) override { onInterrupted = std::move(h); }
    std::optional<QString> start() override
    {
        calls << QStringLiteral("start");
        if (startError)
            return startError;
        running = true;
        return std::nullopt;
    }
    void stop() override
    {
        if (!running)
            return;
        calls << QStringLiteral("stop");
        running = false;
        if (onChunk)
            onChunk(lastChunk);
    }
    // One full chunk of audio, as the audio thread would deliver it.
    void deliver(const QByteArray& chunk = QByteArray(3200, '\x02'))
    {
        if (running && onChunk)
            onChunk(chunk);
    }
};

class RecordingOverlayLog : public OverlayPort
{
public:
    QStringList calls;
    QString badge; // of the last recording pill
    void show(bool timed, const QString& badgeText, bool command) override
    {
        badge = badgeText;
        calls << QStringLiteral("show%1%2").arg(timed ? ":timed" : "", command ? ":command" : "");
    }
    void setProcessing() override { calls << QStringLiteral("processing"); }
    void finish(Outcome outcome) override
    {
        calls << (outcome == Outcome::success ? QStringLiteral("finish:success")
                                              : QStringLiteral("finish:dismissed"));
    }
    void showError(const QString& text) override { calls << QStringLiteral("error:") + text; }
    void showNotice(const QString& text, bool ok, double seconds) override
    {
        calls << QStringLiteral("notice:%1:%2:%3").arg(text).arg(ok).arg(seconds);
    }
    void setLevel(float) override { calls << QStringLiteral("level"); }
};

class RecordingHistory : public HistoryPort
{
public:
    struct Row
    {
        FinalResult result;
        bool inserted = false;
        bool secret = false;
    };
    QList<Row> rows;
    void record(const FinalResult& result, bool inserted) override
    {
        rows.append({result, inserted});
    }
    void recordSecret(const FinalResult& result) override { rows.append({result, false, true}); }
    void addMenuItems(QMenu*) override {}
};

class RecordingDucker : public DuckingPort
{
public:
    QStringList calls;
    void duck(double ratio) override { calls << QStringLiteral("duck:%1").arg(ratio); }
    void restore(bool immediate) override
    {
        calls << (immediate ? QStringLiteral("restore:now") : QStringLiteral("restore"));
    }
    void recoverIfNeeded() override { calls << QStringLiteral("recover"); }
};

class RecordingShortcuts : public ShortcutPort
{
public:
    QStringList calls;
    void reset() override { calls << QStringLiteral("reset"); }
    void tick() override { calls << QStringLiteral("tick"); }
};

class FakeNetworkPath : public NetworkPort
{
public:
    bool online = true;
    void start() override {}
    bool satisfied() const override { return online; }
};

// The account: its e-mail while signed in, and what a refresh does to it. A held refresh
// answers only when released.
class FakeAccount : public AccountPort
{
public:
    std::optional<QString> email;
    std::optional<QString> token = QStringLiteral("access-1");
    bool refreshSignsOut = false;
    bool holdRefresh = false;
    // The address is asked but never answered; the account cancels the question when it is
    // destroyed, as the token manager cancels what is still out.
    bool holdEmail = false;
    int refreshes = 0;
    int tokenRequests = 0;

    ~FakeAccount() override
    {
        if (m_heldEmail) {
            m_heldEmail->future().cancel();
            m_heldEmail->finish();
        }
    }

    QFuture<std::optional<QString>> validAccessToken() override
    {
        ++tokenRequests;
        return ready(email ? token : std::nullopt);
    }
    QFuture<void> refresh() override
    {
        ++refreshes;
        m_held = std::make_shared<QPromise<void>>();
        m_held->start();
        QFuture<void> f = m_held->future();
        if (!holdRefresh)
            release();
        return f;
    }
    void release()
    {
        if (refreshSignsOut)
            email.reset();
        if (m_held)
            m_held->finish();
        m_held.reset();
    }
    QFuture<std::optional<QString>> signedInEmail() override
    {
        if (!holdEmail)
            return ready(email);
        m_heldEmail = std::make_shared<QPromise<std::optional<QString>>>();
        m_heldEmail->start();
        return m_heldEmail->future();
    }

private:
    template <typename T> static QFuture<T> ready(T value)
    {
        QPromise<T> p;
        p.start();
        p.addResult(value);
        p.finish();
        return p.future();
    }
    std::shared_ptr<QPromise<void>> m_held;
    std::shared_ptr<QPromise<std::optional<QString>>> m_heldEmail;
};

class FakePermissions : public SystemPermissions
{
public:
    bool microphone = true;
    bool inputMonitoring = true;
    QList<Pane> opened;
    QList<Pane> unavailable; // panes the desktop has no settings program for
    bool microphoneAuthorized() override { return microphone; }
    bool inputMonitoringGranted() override { return inputMonitoring; }
    bool openPane(Pane pane) override
    {
        if (unavailable.contains(pane))
            return false;
        opened << pane;
        return true;
    }
    bool canOpenPane(Pane pane) override { return !unavailable.contains(pane); }
};

// Command handling that records what reached it and answers the notice it is given.
class RecordingCommands : public CommandPort
{
public:
    QStringList transcripts;
    QList<CommandResult> results;
    std::optional<Notice> answer = Notice{QStringLiteral("Done"), true};

    void transcriptHeard(const QString& text) override { transcripts << text; }
    std::optional<Notice> commandDone(const CommandResult& result) override
    {
        results << result;
        return answer;
    }
};
