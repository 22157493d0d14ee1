#include "platform/linux/OwnKeyPosts.h"

void OwnKeyPosts::expect(quint8 keyCode, bool press, double now)
{
    QMutexLocker locker(&lock);
    expire(now);
    posts.push_back({keyCode, press, now});
}

bool OwnKeyPosts::take(quint8 keyCode, bool press, double now)
{
    QMutexLocker locker(&lock);
    expire(now);
    // The first matching post, not only the oldest: a post the server dropped must not make
    // the later ones look foreign.
    for (auto it = posts.begin(); it != posts.end(); ++it) {
        if (it->keyCode == keyCode && it->press == press) {
            posts.erase(it);
            return true;
        }
    }
    return false;
}

bool OwnKeyPosts::inFlight(double now)
{
    QMutexLocker locker(&lock);
    expire(now);
    return !posts.empty();
}

void OwnKeyPosts::expire(double now)
{
    while (!posts.empty() && now - posts.front().at > lifetimeSeconds)
        posts.pop_front();
}
