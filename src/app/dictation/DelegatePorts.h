#pragma once
// The long-lived collaborators of the application delegate, each seen through the few
// operations the delegate uses of it. The application hands in the real ones (microphone
// capture, the overlay, the history, the account manager, output ducking, the network
// monitor); the flow tests hand in recording doubles. Everything here is called on the GUI
// thread unless a comment says otherwise.
#include "core/protocol/Protocol.h"

#include <QByteArray>
#include <QFuture>
#include <QString>

#include <functional>
#include <optional>

class QMenu;
class TextInserter;

// The microphone, converted to 16 kHz mono 16-bit chunks of 3200 bytes.
class CaptureControl
{
public:
    // Runs on the audio thread; must only hand the chunk on.
    using ChunkHandler = std::function<void(const QByteArray& chunk)>;
    using LevelHandler = std::function<void(float level)>; // GUI thread, at most 30 a second
    // The capture ended by itself (its device went away); GUI thread.
    using InterruptHandler = std::function<void(const QString& description)>;

    virtual ~CaptureControl() = default;

    virtual void setOnChunk(ChunkHandler handler) = 0;
    virtual void setOnLevel(LevelHandler handler) = 0;
    virtual void setOnInterrupted(InterruptHandler handler) = 0;
    // None once capturing, else the description of why it could not start.
    virtual std::optional<QString> start() = 0;
    // Returns after the last partial chunk went to the chunk handler; nothing when idle.
    virtual void stop() = 0;
};

// The floating status pill.
class OverlayControl
{
public:
    enum class Outcome { success, dismissed };

    virtual ~OverlayControl() = default;

    virtual void show(bool timed, const QString& badge, bool command) = 0;
    virtual void setProcessing() = 0;
    virtual void finish(Outcome outcome) = 0;
    virtual void showError(const QString& text) = 0;
    virtual void showNotice(const QString& text, bool ok, double seconds) = 0;
    virtual void setLevel(float level) = 0;
};

// The insertion history: its rows, its menu items and the last insertion.
class HistoryRecorder
{
public:
    virtual ~HistoryRecorder() = default;

    virtual void record(const FinalResult& result, bool inserted) = 0;
    // Appends the history submenu and the revert item to the status menu.
    virtual void addMenuItems(QMenu* menu) = 0;
    // Once at launch: what types a text again or edits the last one, and where notices go.
    virtual void attach(TextInserter*, OverlayControl*) {}
    // Called with true while a shortcut is being captured in the history pane.
    std::function<void(bool)> onRecordingChange;
};

// The signed-in account's tokens, as far as a recording needs them. The futures are
// fulfilled on any thread; the delegate continues on its own.
class AccountControl
{
public:
    virtual ~AccountControl() = default;

    // A token fit to send (refreshed when close to its expiry); none when signed out.
    virtual QFuture<std::optional<QString>> validAccessToken() = 0;
    // One refresh; its outcome shows in signedIn() afterwards.
    virtual QFuture<void> refresh() = 0;
    // The e-mail address of the tokens held, "" without one; none when signed out.
    virtual QFuture<std::optional<QString>> signedInEmail() = 0;
};

// Lowering the output volume while recording.
class VolumeDucking
{
public:
    virtual ~VolumeDucking() = default;

    virtual void duck(double ratio) = 0;
    virtual void restore(bool immediate) = 0;
    virtual void recoverIfNeeded() = 0;
};

// Whether the machine has a network path at all; tells offline from unreachable.
class NetworkPath
{
public:
    virtual ~NetworkPath() = default;

    virtual void start() = 0;
    virtual bool satisfied() const = 0;
};
