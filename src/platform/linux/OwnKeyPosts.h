#pragma once
// The key events this process has just posted through XTest and not yet seen come back.
// The key sender notes each event before posting it; the key monitor, which sees every XTest
// event of the session, drops the ones noted here and keeps everyone else's. Shared by the
// two, on two threads.
#include <QMutex>
#include <QtGlobal>

#include <deque>

class OwnKeyPosts
{
public:
    // A post that never came back (the server dropped it) is forgotten after this long.
    static constexpr double lifetimeSeconds = 2.0;

    void expect(quint8 keyCode, bool press, double now);
    // True (and forgotten) when an event of the XTest device is one of ours.
    bool take(quint8 keyCode, bool press, double now);
    bool inFlight(double now);

private:
    struct Post
    {
        quint8 keyCode;
        bool press;
        double at;
    };
    void expire(double now);

    QMutex m_lock;
    std::deque<Post> m_posts;
};
