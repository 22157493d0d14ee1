/*
 * Reads and writes the clipboard or the primary selection through the compositor's wlr
 * data-control protocol. Connection has a Wayland display of its own and a thread that polls it
 * together with a wake-up eventfd and the pipes being written. The public methods queue their work
 * as a task and block until that thread has answered; change count, ownership and delivery are
 * atomics, read without waiting. Compositor events reach the static listeners, which keep the
 * offers, our source and those atomics up to date. Once the connection is lost, queued and later
 * calls get their fallback.
 */
#include "platform/linux/DataControlPasteboard.h"

#include "core/common/Log.h"

#include <QDeadlineTimer>
#include <QThread>

#include <atomic>
#include <deque>
#include <functional>
#include <future>
#include <mutex>
#include <unordered_map>
#include <vector>

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include "wlr-data-control-unstable-v1-client-protocol.h"
#include <wayland-client.h>

namespace {

// A write to a paste target that reads nothing for this long is given up, so a stalled
// client cannot pile up our contents.
constexpr int stalledWriteMs = 5000;

// Formats a text is read from, best first.
const char* const textTypes[] = {"text/plain;charset=utf-8", "text/plain", "UTF8_STRING", "STRING",
                                 "TEXT"};

// Owns one descriptor and closes it when destroyed; -1 means none. It can be moved but not copied,
// so each descriptor is closed once even when a vector shifts its elements.
class Fd
{
public:
    explicit Fd(int fd = -1)
        : m_fd(fd)
    {}
    ~Fd() { reset(); }
    Fd(Fd&& other) noexcept
        : m_fd(std::exchange(other.m_fd, -1))
    {}
    Fd& operator=(Fd&& other) noexcept
    {
        // Without this test a self-assignment would close the descriptor it is meant to keep.
        if (this != &other) {
            reset();
            m_fd = std::exchange(other.m_fd, -1);
        }
        return *this;
    }
    int get() const { return m_fd; }
    void reset()
    {
        if (m_fd >= 0)
            ::close(m_fd);
        m_fd = -1;
    }

private:
    int m_fd;
};

} // namespace

class DataControlPasteboard::Connection
{
public:
    Connection(Selection selection, qint64 snapshotLimit);
    ~Connection();

    bool available() const { return m_available.load(); }

    // Runs `task` on the connection's thread and answers its result; `fallback` when the
    // connection is gone.
    template <typename R> R call(std::function<R()> task, R fallback);

    // What the GUI thread reads without waiting.
    std::atomic<qint64> changes{0};
    // True from our write until clear, another client's selection, a cancelled source, or the loss
    // of the device or the connection.
    std::atomic<bool> owns{false};
    // Set when a client asks for anything but the marker. It outlives our ownership, which is why
    // contentsDelivered checks both flags.
    std::atomic<bool> delivered{false};

    // The connection thread's side.
    std::optional<Snapshot> readAll();
    std::optional<QString> readText();
    void write(const QList<std::pair<QString, QByteArray>>& formats);
    void clear();

private:
    // The proxy's listener holds the address of this object, so it stays at one place on the heap
    // until the proxy is destroyed.
    struct Source
    {
        Connection* connection;
        zwlr_data_control_source_v1* proxy = nullptr;
        QList<std::pair<QString, QByteArray>> formats;
    };
    // Holds the bytes itself, so a transfer under way can finish after its source was replaced or
    // cancelled.
    struct PendingWrite
    {
        Fd fd;
        QByteArray bytes;
        qsizetype done = 0;
        QDeadlineTimer deadline{stalledWriteMs};
    };
    // A pipe that cannot be made and a failed flush are reported as stalled too.
    enum class Read { done, stalled, overLimit };

    bool connect();
    void run();
    void fail(const char* why);
    void runTasks();
    void serviceWrites(const std::vector<pollfd>& fds, size_t first);
    void serve(Source* source, const char* mimeType, int fd);
    bool writeSome(PendingWrite& w);
    Read receive(const QList<QByteArray>& types, QList<QByteArray>& out, qint64 room);
    void setSelection(zwlr_data_control_source_v1* proxy);
    bool roundtrip();
    void takeOffer(zwlr_data_control_offer_v1* offer);
    void dropOffer(zwlr_data_control_offer_v1* offer);

    // The Wayland objects' listeners.
    static void global(void* data, wl_registry* registry, uint32_t name, const char* interface,
                       uint32_t version);
    static void globalRemove(void*, wl_registry*, uint32_t) {}
    static void dataOffer(void* data, zwlr_data_control_device_v1*,
                          zwlr_data_control_offer_v1* offer);
    static void selectionEvent(void* data, zwlr_data_control_device_v1*,
                               zwlr_data_control_offer_v1* offer);
    static void primaryEvent(void* data, zwlr_data_control_device_v1*,
                             zwlr_data_control_offer_v1* offer);
    static void finished(void* data, zwlr_data_control_device_v1*);
    static void offerType(void* data, zwlr_data_control_offer_v1* offer, const char* type);
    static void send(void* data, zwlr_data_control_source_v1*, const char* type, int32_t fd);
    static void cancelled(void* data, zwlr_data_control_source_v1*);

    static constexpr wl_registry_listener registryListener{global, globalRemove};
    static constexpr zwlr_data_control_device_v1_listener deviceListener{dataOffer, selectionEvent,
                                                                         finished, primaryEvent};
    static constexpr zwlr_data_control_offer_v1_listener offerListener{offerType};
    static constexpr zwlr_data_control_source_v1_listener sourceListener{send, cancelled};

    const Selection m_selection;
    const qint64 m_snapshotLimit;
    std::atomic<bool> m_available{false};
    QThread* m_thread = nullptr;

    // The tasks the GUI thread hands over, and the wake-up of the connection's thread.
    std::mutex m_lock;
    std::deque<std::function<void()>> m_tasks;
    // True while tasks are accepted. Once the thread has started, only that thread changes it,
    // under the lock, so its own tasks may read it without locking.
    bool m_running = false;
    bool m_stopping = false;
    Fd m_wake;

    // Only the connection's thread touches these once it runs.
    wl_display* m_display = nullptr;
    wl_registry* m_registry = nullptr;
    wl_seat* m_seat = nullptr;
    zwlr_data_control_manager_v1* m_manager = nullptr;
    uint32_t m_managerVersion = 0;
    zwlr_data_control_device_v1* m_device = nullptr;
    // Offers announced but not yet made a selection, with their formats.
    std::unordered_map<zwlr_data_control_offer_v1*, QList<QByteArray>> m_offers;
    // The offer behind the selection, null when the selection is empty. We own it and destroy it
    // when another takes its place.
    zwlr_data_control_offer_v1* m_current = nullptr;
    QList<QByteArray> m_currentTypes;
    std::unique_ptr<Source> m_source; // ours, while it may still be asked for
    std::vector<PendingWrite> m_writes;
    // Set while our own change of the selection comes back as a selection event.
    bool m_writing = false;
};

DataControlPasteboard::Connection::Connection(Selection selection, qint64 snapshotLimit)
    : m_selection(selection)
    , m_snapshotLimit(snapshotLimit)
{
    // After a failed connect there is no thread and m_running stays false, so every call answers
    // its fallback at once.
    if (!connect())
        return;
    // The eventfd and m_running must be set before the thread starts, as its loop uses both from
    // the first pass.
    m_wake = Fd(::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK));
    m_running = true;
    m_available = true;
    m_thread = QThread::create([this] { run(); });
    m_thread->setObjectName(selection == Selection::primary ? QStringLiteral("data-control primary")
                                                            : QStringLiteral("data-control"));
    m_thread->start();
}

DataControlPasteboard::Connection::~Connection()
{
    // The thread uses everything released below, so it is woken and waited for first. It sees
    // m_stopping at the top of its loop, after finishing the tasks it has in hand.
    if (m_thread) {
        {
            const std::lock_guard lock(m_lock);
            m_stopping = true;
        }
        const quint64 one = 1;
        [[maybe_unused]] const ssize_t n = ::write(m_wake.get(), &one, sizeof one);
        m_thread->wait();
        delete m_thread;
    }
    // Closing the pipes ends unfinished transfers. The Wayland objects go next and the display
    // last, because they all belong to it.
    m_writes.clear();
    if (m_source)
        zwlr_data_control_source_v1_destroy(m_source->proxy);
    for (const auto& [offer, types] : m_offers)
        zwlr_data_control_offer_v1_destroy(offer);
    if (m_current)
        zwlr_data_control_offer_v1_destroy(m_current);
    if (m_device)
        zwlr_data_control_device_v1_destroy(m_device);
    if (m_manager)
        zwlr_data_control_manager_v1_destroy(m_manager);
    if (m_seat)
        wl_seat_destroy(m_seat);
    if (m_registry)
        wl_registry_destroy(m_registry);
    if (m_display)
        wl_display_disconnect(m_display);
}

bool DataControlPasteboard::Connection::connect()
{
    m_display = wl_display_connect(nullptr);
    if (!m_display) {
        qCInfo(logApp) << "no Wayland display for the data-control pasteboard";
        return false;
    }
    m_registry = wl_display_get_registry(m_display);
    wl_registry_add_listener(m_registry, &registryListener, this);
    // The listener runs inside this round trip, so the seat and the manager are known, or known to
    // be absent, when it returns.
    if (wl_display_roundtrip(m_display) < 0)
        return false;
    // The primary selection came with version 2 of the protocol; the clipboard needs only version
    // 1.
    const uint32_t needed = m_selection == Selection::primary ? 2 : 1;
    if (!m_seat || !m_manager || m_managerVersion < needed) {
        qCInfo(logApp) << "the compositor offers no data-control"
                       << (m_selection == Selection::primary ? "primary selection" : "clipboard");
        return false;
    }
    m_device = zwlr_data_control_manager_v1_get_data_device(m_manager, m_seat);
    zwlr_data_control_device_v1_add_listener(m_device, &deviceListener, this);
    // The device announces what the selection holds now: the state we start from.
    if (wl_display_roundtrip(m_display) < 0)
        return false;
    // The announcement of the present selection went through takeOffer and was counted as a
    // change; the count starts at 0 all the same.
    changes = 0;
    return true;
}

void DataControlPasteboard::Connection::global(void* data, wl_registry* registry, uint32_t name,
                                               const char* interface, uint32_t version)
{
    auto* self = static_cast<Connection*>(data);
    const std::string_view iface(interface);
    if (iface == wl_seat_interface.name && !self->m_seat) {
        // The first seat: a desktop session has one.
        self->m_seat =
            static_cast<wl_seat*>(wl_registry_bind(registry, name, &wl_seat_interface, 1));
    } else if (iface == zwlr_data_control_manager_v1_interface.name && !self->m_manager) {
        // Binds no more than the listeners here handle: an offered 3 becomes 2, while an offered 1
        // stays 1 and makes connect refuse the primary selection.
        self->m_managerVersion = std::min<uint32_t>(version, 2);
        self->m_manager = static_cast<zwlr_data_control_manager_v1*>(wl_registry_bind(
            registry, name, &zwlr_data_control_manager_v1_interface, self->m_managerVersion));
    }
}

// Ends the connection for good. It takes m_lock, so it must be called without it. The queued tasks
// run here under that lock, which is harmless since m_running is already false: each one only
// hands out its fallback and never reaches the code that could lock again.
void DataControlPasteboard::Connection::fail(const char* why)
{
    qCWarning(logApp) << "the data-control connection ended:" << why;
    m_available = false;
    owns = false;
    const std::lock_guard lock(m_lock);
    m_running = false;
    // Callers waiting on a task still get their answer (the fallback).
    for (auto& task : m_tasks)
        task();
    m_tasks.clear();
}

// Must not be called from the connection's own thread, which would then wait for itself. The
// queued lambda refers to the promise, the task and the fallback on the caller's stack; they stay
// valid because the caller blocks until the promise is set. If the task itself loses the
// connection, its own result is still the answer.
template <typename R> R DataControlPasteboard::Connection::call(std::function<R()> task, R fallback)
{
    std::promise<R> promise;
    std::future<R> result = promise.get_future();
    {
        const std::lock_guard lock(m_lock);
        // Tested under the same lock under which fail clears the queue, so a task is either
        // refused here or answered there, and no caller waits for ever.
        if (!m_running)
            return fallback;
        m_tasks.push_back([&] { promise.set_value(m_running ? task() : fallback); });
    }
    const quint64 one = 1;
    [[maybe_unused]] const ssize_t n = ::write(m_wake.get(), &one, sizeof one);
    return result.get();
}

void DataControlPasteboard::Connection::runTasks()
{
    // The eventfd is reset before the queue is drained. A task added after the last look at the
    // queue then signals anew; with the opposite order its wake-up could be wiped out and its
    // caller left waiting.
    quint64 count = 0;
    [[maybe_unused]] const ssize_t n = ::read(m_wake.get(), &count, sizeof count);
    for (;;) {
        std::function<void()> task;
        {
            const std::lock_guard lock(m_lock);
            if (m_tasks.empty())
                return;
            task = std::move(m_tasks.front());
            m_tasks.pop_front();
        }
        // Runs without the lock, because a task may fail a round trip and fail takes the lock.
        task();
    }
}

void DataControlPasteboard::Connection::run()
{
    // A paste target that closes its end early must not kill the process: the write fails
    // with EPIPE instead. The signal is raised on the writing thread, so blocking it here is
    // enough.
    sigset_t pipe;
    sigemptyset(&pipe);
    sigaddset(&pipe, SIGPIPE);
    pthread_sigmask(SIG_BLOCK, &pipe, nullptr);

    const int displayFd = wl_display_get_fd(m_display);
    std::vector<pollfd> fds;
    for (;;) {
        {
            const std::lock_guard lock(m_lock);
            if (m_stopping || !m_running)
                return;
        }
        // The read can be prepared only when no event is waiting in the queue. Each successful
        // prepare must be followed by either a read or a cancel, hence the cancel on the paths
        // that leave early.
        while (wl_display_prepare_read(m_display) != 0) {
            if (wl_display_dispatch_pending(m_display) < 0)
                return fail("dispatch");
        }
        // Requests must be sent before sleeping, or the compositor would not act on them. EAGAIN
        // only means that its socket is full; the rest goes out on a later pass.
        if (wl_display_flush(m_display) < 0 && errno != EAGAIN) {
            wl_display_cancel_read(m_display);
            return fail("flush");
        }
        // Slots 0 and 1 are the display and the wake-up, so the write at index i of m_writes has
        // slot 2 + i, as serviceWrites expects.
        fds.assign({{displayFd, POLLIN, 0}, {m_wake.get(), POLLIN, 0}});
        for (const PendingWrite& w : m_writes)
            fds.push_back({w.fd.get(), POLLOUT, 0});
        // With writes pending the loop wakes at least every 250 ms to notice expired deadlines;
        // otherwise it sleeps until something happens.
        const int polled = ::poll(fds.data(), nfds_t(fds.size()), m_writes.empty() ? -1 : 250);
        if (polled < 0 && errno != EINTR) {
            wl_display_cancel_read(m_display);
            return fail("poll");
        }
        // After EINTR the flags are still the zeros assigned above, so the read is cancelled and
        // the loop goes round again.
        if (fds[0].revents & POLLIN) {
            if (wl_display_read_events(m_display) < 0)
                return fail("read");
        } else {
            wl_display_cancel_read(m_display);
            if (fds[0].revents & (POLLERR | POLLHUP))
                return fail("hang-up");
        }
        serviceWrites(fds, 2);
        if (wl_display_dispatch_pending(m_display) < 0)
            return fail("dispatch");
        // Tasks come last, when this pass holds no prepared read: they make round trips, which
        // prepare reads of their own and would otherwise wait on ours.
        if (fds[1].revents & POLLIN)
            runTasks();
    }
}

void DataControlPasteboard::Connection::serviceWrites(const std::vector<pollfd>& fds, size_t first)
{
    // The writes polled are the first ones of the list; later ones came meanwhile.
    for (size_t i = 0; i < m_writes.size(); ++i) {
        PendingWrite& w = m_writes[i];
        const size_t at = first + i;
        // An error or a hang-up counts as ready too: the write then fails at once instead of
        // waiting for its deadline.
        const bool ready = at < fds.size() && (fds[at].revents & (POLLOUT | POLLERR | POLLHUP));
        if ((ready && !writeSome(w)) || (!ready && w.deadline.hasExpired()))
            w.fd.reset();
    }
    // Finished writes are only marked by a closed descriptor in the loop and removed here, since
    // removing them earlier would shift the indices away from the poll slots.
    std::erase_if(m_writes, [](const PendingWrite& w) { return w.fd.get() < 0; });
}

// Writes what the pipe takes now; false once the write is over (whole, or failed).
bool DataControlPasteboard::Connection::writeSome(PendingWrite& w)
{
    while (w.done < w.bytes.size()) {
        const ssize_t n =
            ::write(w.fd.get(), w.bytes.constData() + w.done, w.bytes.size() - w.done);
        if (n > 0) {
            // Each bit of progress renews the deadline, so it limits the silence and not the whole
            // transfer. Of 100000 bytes a pipe may take 65536 now; done remembers that, EAGAIN
            // returns true, and the next call continues from there.
            w.done += n;
            w.deadline = QDeadlineTimer(stalledWriteMs);
            continue;
        }
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0 && errno == EAGAIN)
            return true;
        if (n < 0 && errno == EPIPE) {
            // Consume the signal the failed write left pending on this thread.
            sigset_t pipe;
            sigemptyset(&pipe);
            sigaddset(&pipe, SIGPIPE);
            const timespec now{0, 0};
            sigtimedwait(&pipe, nullptr, &now);
        }
        return false;
    }
    return false;
}

// Answers one request for our contents and takes over fd. What the pipe does not accept at once is
// left to the poll loop, so a slow reader does not hold up the thread. For a type we do not have,
// the bytes stay empty, writeSome returns false and the descriptor closes: the reader sees an
// empty result.
void DataControlPasteboard::Connection::serve(Source* source, const char* mimeType, int fd)
{
    PendingWrite w{Fd(fd), {}};
    const QString type = QString::fromUtf8(mimeType);
    for (const auto& [format, bytes] : source->formats) {
        if (format == type) {
            w.bytes = bytes;
            break;
        }
    }
    // A clipboard manager reads the marker to learn it must skip the contents: no paste.
    if (source == m_source.get() && type != QLatin1String(secretMarker))
        delivered = true;
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) | O_NONBLOCK);
    if (writeSome(w))
        m_writes.push_back(std::move(w));
}

void DataControlPasteboard::Connection::send(void* data, zwlr_data_control_source_v1*,
                                             const char* type, int32_t fd)
{
    auto* source = static_cast<Source*>(data);
    source->connection->serve(source, type, fd);
}

void DataControlPasteboard::Connection::cancelled(void* data, zwlr_data_control_source_v1*)
{
    auto* source = static_cast<Source*>(data);
    Connection* self = source->connection;
    // While write or clear replaces a source, that source is no longer m_source and they destroy
    // it themselves; doing it here too would free it twice.
    if (source != self->m_source.get())
        return;
    self->owns = false;
    // The proxy goes first, as it is read from the source that the reset deletes. Transfers
    // already in m_writes go on with their own bytes.
    zwlr_data_control_source_v1_destroy(source->proxy);
    self->m_source.reset();
}

void DataControlPasteboard::Connection::dataOffer(void* data, zwlr_data_control_device_v1*,
                                                  zwlr_data_control_offer_v1* offer)
{
    auto* self = static_cast<Connection*>(data);
    // The offer's types arrive as events after this one, so its entry and its listener must be in
    // place now. selectionEvent or primaryEvent later decides whether it is kept.
    self->m_offers[offer] = {};
    zwlr_data_control_offer_v1_add_listener(offer, &offerListener, self);
}

void DataControlPasteboard::Connection::offerType(void* data, zwlr_data_control_offer_v1* offer,
                                                  const char* type)
{
    auto* self = static_cast<Connection*>(data);
    if (const auto it = self->m_offers.find(offer); it != self->m_offers.end())
        it->second.append(QByteArray(type));
}

void DataControlPasteboard::Connection::selectionEvent(void* data, zwlr_data_control_device_v1*,
                                                       zwlr_data_control_offer_v1* offer)
{
    auto* self = static_cast<Connection*>(data);
    // The device reports both selections, whichever one we serve. Offers for the other must still
    // be destroyed, or they would pile up.
    if (self->m_selection == Selection::clipboard)
        self->takeOffer(offer);
    else
        self->dropOffer(offer);
}

void DataControlPasteboard::Connection::primaryEvent(void* data, zwlr_data_control_device_v1*,
                                                     zwlr_data_control_offer_v1* offer)
{
    auto* self = static_cast<Connection*>(data);
    if (self->m_selection == Selection::primary)
        self->takeOffer(offer);
    else
        self->dropOffer(offer);
}

void DataControlPasteboard::Connection::finished(void* data, zwlr_data_control_device_v1*)
{
    auto* self = static_cast<Connection*>(data);
    qCWarning(logApp) << "the seat's data-control device went away";
    // The thread goes on without a device: reads, writes and clears test m_device and give up,
    // while requests for contents already handed out can still be served.
    zwlr_data_control_device_v1_destroy(self->m_device);
    self->m_device = nullptr;
    self->m_available = false;
    self->owns = false;
}

void DataControlPasteboard::Connection::dropOffer(zwlr_data_control_offer_v1* offer)
{
    if (!offer)
        return;
    m_offers.erase(offer);
    zwlr_data_control_offer_v1_destroy(offer);
}

// Makes the offer the current selection and moves its types out of m_offers; null means that the
// selection is now empty. Unless the change is our own, the count goes up, say from 4 to 5, and
// ownership ends. The source itself stays until it is cancelled, which is why readers test both
// owns and m_source.
void DataControlPasteboard::Connection::takeOffer(zwlr_data_control_offer_v1* offer)
{
    if (m_current && m_current != offer)
        zwlr_data_control_offer_v1_destroy(m_current);
    m_current = offer;
    m_currentTypes.clear();
    if (offer) {
        if (const auto it = m_offers.find(offer); it != m_offers.end()) {
            m_currentTypes = it->second;
            m_offers.erase(it);
        }
    }
    // Our own change was counted when we made it.
    if (m_writing)
        return;
    ++changes;
    owns = false;
}

bool DataControlPasteboard::Connection::roundtrip()
{
    if (wl_display_roundtrip(m_display) >= 0)
        return true;
    fail("roundtrip");
    return false;
}

void DataControlPasteboard::Connection::setSelection(zwlr_data_control_source_v1* proxy)
{
    if (m_selection == Selection::primary)
        zwlr_data_control_device_v1_set_primary_selection(m_device, proxy);
    else
        zwlr_data_control_device_v1_set_selection(m_device, proxy);
    // Counted here because takeOffer skips the event that our change causes, so one write adds
    // one.
    ++changes;
    // The compositor has taken the change once the round trip is over, so a paste chord sent
    // after this call finds our contents; the selection event it sends back is ours.
    m_writing = true;
    // Listeners run inside this call: clients may already ask for the new contents, and the old
    // source may be cancelled.
    roundtrip();
    m_writing = false;
}

void DataControlPasteboard::Connection::write(const QList<std::pair<QString, QByteArray>>& formats)
{
    if (!m_device)
        return;
    // Copies the formats, because the source must answer requests long after the caller's list is
    // gone.
    auto source = std::make_unique<Source>(Source{this, nullptr, formats});
    source->proxy = zwlr_data_control_manager_v1_create_data_source(m_manager);
    zwlr_data_control_source_v1_add_listener(source->proxy, &sourceListener, source.get());
    for (const auto& [format, bytes] : formats)
        zwlr_data_control_source_v1_offer(source->proxy, format.toUtf8().constData());
    // The new source, delivered and owns are all set before the round trip in setSelection. A
    // request served during it is then credited to the new contents, and a reset afterwards would
    // erase that delivery. The old source is kept alive until the compositor has moved on, as its
    // listener may still be called.
    std::unique_ptr<Source> old = std::exchange(m_source, std::move(source));
    delivered = false;
    owns = true;
    setSelection(m_source->proxy);
    if (old)
        zwlr_data_control_source_v1_destroy(old->proxy);
}

void DataControlPasteboard::Connection::clear()
{
    if (!m_device)
        return;
    std::unique_ptr<Source> old = std::move(m_source);
    delivered = false;
    owns = false;
    // A null source empties the selection.
    setSelection(nullptr);
    if (old)
        zwlr_data_control_source_v1_destroy(old->proxy);
}

// Asks the owner for every format at once and reads them side by side: an owner that
// takes a while per format (one that starts a process for each) costs that while once.
DataControlPasteboard::Connection::Read
DataControlPasteboard::Connection::receive(const QList<QByteArray>& types, QList<QByteArray>& out,
                                           qint64 room)
{
    // Leaving the method at any point closes the read ends still open, so an owner still writing
    // to them gets an error rather than waiting on us.
    std::vector<Fd> ends;
    for (const QByteArray& type : types) {
        int fds[2];
        if (::pipe2(fds, O_CLOEXEC | O_NONBLOCK) != 0)
            return Read::stalled;
        ends.emplace_back(fds[0]);
        const Fd writeEnd(fds[1]);
        zwlr_data_control_offer_v1_receive(m_current, type.constData(), writeEnd.get());
        // The request carries its own copy of the write end; ours closes here, so the end of
        // the data is seen once the owner closes its copy.
        if (wl_display_flush(m_display) < 0)
            return Read::stalled;
    }
    out = QList<QByteArray>(types.size());
    qint64 total = 0;
    // Zero types mean nothing to wait for: the loop is skipped and the result is an empty list.
    size_t open = ends.size();
    char chunk[65536];
    QDeadlineTimer deadline(stalledReadMs);
    std::vector<pollfd> fds;
    while (open > 0) {
        fds.clear();
        // Closed ends keep their slot with -1, which poll ignores, so index i means the same
        // format in types, ends, fds and out.
        for (const Fd& fd : ends)
            fds.push_back({fd.get(), short(fd.get() >= 0 ? POLLIN : 0), 0});
        const int polled = ::poll(fds.data(), nfds_t(fds.size()), int(deadline.remainingTime()));
        if (polled < 0 && errno == EINTR)
            continue;
        // A poll that times out returns 0, so an owner silent until the deadline counts as
        // stalled, and formats already complete are not used.
        if (polled <= 0)
            return Read::stalled;
        for (size_t i = 0; i < ends.size(); ++i) {
            if (ends[i].get() < 0 || !(fds[i].revents & (POLLIN | POLLHUP | POLLERR)))
                continue;
            const ssize_t n = ::read(ends[i].get(), chunk, sizeof chunk);
            if (n < 0 && (errno == EINTR || errno == EAGAIN))
                continue;
            if (n <= 0) {
                ends[i].reset(); // the whole format, or an owner that cannot give it
                --open;
                continue;
            }
            total += n;
            // The limit covers all formats together: with room for 100 bytes, 60 and 40 pass,
            // while 60 and 41 are over.
            if (total > room)
                return Read::overLimit;
            out[qsizetype(i)].append(chunk, n);
            // Data on one pipe renews the time for all, so a large but steady transfer is not cut
            // off.
            deadline = QDeadlineTimer(stalledReadMs);
        }
    }
    return Read::done;
}

std::optional<Pasteboard::Snapshot> DataControlPasteboard::Connection::readAll()
{
    // The round trip brings in selection changes still under way, so that the choice below between
    // our own contents and another's rests on the present state.
    if (!m_device || !roundtrip())
        return std::nullopt;
    Snapshot out;
    // Our own contents are read from memory: such a read is no delivery, and it cannot wait
    // on this very thread to serve it.
    if (owns && m_source) {
        out.formats = m_source->formats;
        return out;
    }
    // An empty selection gives an empty snapshot, not nullopt. The difference matters: restoring
    // an empty one clears the selection, while nullopt says there is nothing to restore from.
    if (!m_current)
        return out;
    QList<QByteArray> data;
    switch (receive(m_currentTypes, data, m_snapshotLimit)) {
    case Read::stalled:
        qCInfo(logApp) << "pasteboard owner stopped answering; nothing will be restored";
        return std::nullopt;
    case Read::overLimit:
        // Never restored in part: our text stays, which is what the user dictated.
        qCInfo(logApp) << "pasteboard contents over" << m_snapshotLimit
                       << "bytes; nothing will be restored";
        return std::nullopt;
    case Read::done:
        break;
    }
    for (qsizetype i = 0; i < m_currentTypes.size(); ++i) {
        if (!data[i].isEmpty()) // else a format the owner lists but cannot give
            out.formats.append({QString::fromUtf8(m_currentTypes[i]), data[i]});
    }
    return out;
}

std::optional<QString> DataControlPasteboard::Connection::readText()
{
    if (!m_device || !roundtrip())
        return std::nullopt;
    // The first type on offer decides. If reading it fails, no poorer type is tried, so a stalled
    // owner costs one wait and not one for each type.
    for (const char* type : textTypes) {
        if (owns && m_source) {
            for (const auto& [format, bytes] : m_source->formats) {
                if (format == QLatin1String(type))
                    return QString::fromUtf8(bytes);
            }
            continue;
        }
        if (!m_current || !m_currentTypes.contains(type))
            continue;
        QList<QByteArray> bytes;
        if (receive({QByteArray(type)}, bytes, m_snapshotLimit) != Read::done)
            return std::nullopt;
        return QString::fromUtf8(bytes.front());
    }
    return std::nullopt;
}

DataControlPasteboard::DataControlPasteboard(Selection selection, qint64 snapshotLimit)
    : m_connection(std::make_unique<Connection>(selection, snapshotLimit))
{}

DataControlPasteboard::~DataControlPasteboard() = default;

bool DataControlPasteboard::available() const
{
    return m_connection->available();
}

QList<std::pair<QString, QByteArray>> DataControlPasteboard::textFormats(const QString& text)
{
    // Every type carries the same UTF-8 bytes, so a target finds the text under whichever of the
    // names it asks for.
    const QByteArray utf8 = text.toUtf8();
    QList<std::pair<QString, QByteArray>> formats;
    for (const char* type : textTypes)
        formats.append({QString::fromLatin1(type), utf8});
    return formats;
}

std::optional<Pasteboard::Snapshot> DataControlPasteboard::snapshot()
{
    Connection* c = m_connection.get();
    return c->call<std::optional<Snapshot>>([c] { return c->readAll(); }, std::nullopt);
}

void DataControlPasteboard::setTransientText(const QString& text)
{
    auto formats = textFormats(text);
    // The marker goes along as one more format beside the text; serve does not count a request for
    // it as a delivery.
    formats.append({QString::fromLatin1(secretMarker), QByteArrayLiteral("secret")});
    restore(Snapshot{formats});
}

void DataControlPasteboard::setText(const QString& text)
{
    restore(Snapshot{textFormats(text)});
}

void DataControlPasteboard::restore(const Snapshot& snapshot)
{
    Connection* c = m_connection.get();
    // Capturing the snapshot by reference is sound because call blocks until the task is done. The
    // bool exists only because call needs a value to return; with the connection gone, nothing is
    // written and the caller is not told.
    c->call<bool>(
        [c, &snapshot] {
            if (snapshot.formats.isEmpty())
                c->clear();
            else
                c->write(snapshot.formats);
            return true;
        },
        false);
}

qint64 DataControlPasteboard::changeCount() const
{
    return m_connection->changes.load();
}

bool DataControlPasteboard::ownsContents() const
{
    return m_connection->owns.load();
}

bool DataControlPasteboard::contentsDelivered() const
{
    // Once another client owns the selection this is false, even if our text was read before.
    return m_connection->owns.load() && m_connection->delivered.load();
}

std::optional<QString> DataControlPasteboard::text() const
{
    Connection* c = m_connection.get();
    return c->call<std::optional<QString>>([c] { return c->readText(); }, std::nullopt);
}
