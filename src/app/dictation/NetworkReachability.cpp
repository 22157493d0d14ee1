/*
 * Reports offline only on a definite Disconnected; local, site-only or unknown reachability still
 * counts as a path.
 */
#include "app/dictation/NetworkReachability.h"

#include <QNetworkInformation>

void NetworkReachability::start()
{
    QNetworkInformation::loadBackendByFeatures(QNetworkInformation::Feature::Reachability);
}

bool NetworkReachability::satisfied() const
{
    const QNetworkInformation* info = QNetworkInformation::instance();
    // Null while no backend is loaded.
    if (!info)
        return true;
    return info->reachability() != QNetworkInformation::Reachability::Disconnected;
}
