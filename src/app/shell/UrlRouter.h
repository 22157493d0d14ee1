#pragma once
// Links of the application's own scheme ("parlora://HOST?..."), as they reach the running
// application from the desktop (a later start hands them over). Each host has one route;
// a link of another scheme or of a host without a route is dropped. GUI thread only.
#include <QHash>
#include <QString>
#include <QStringList>

#include <functional>

class UrlRouter
{
public:
    static constexpr const char* scheme = "parlora";

    // The handler gets the link's raw text, so a route can read it exactly as it came.
    using Route = std::function<void(const QString& rawURL)>;

    // One route per host (compared exactly: the hosts are ours and lower-case).
    void add(const QString& host, Route route);

    // Routes one link; false when it is not one of ours or nothing takes its host.
    bool open(const QString& rawURL) const;
    // Routes the links among command-line arguments; other arguments are left alone.
    void openAll(const QStringList& arguments) const;

    // Whether an argument is a link of the application's scheme.
    static bool isLink(const QString& argument);

private:
    QHash<QString, Route> m_routes;
};
