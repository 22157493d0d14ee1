/*
 * Reduces an application name to its comparable form: " Safari.APP " becomes "safari".
 */
#include "core/handoff/AppPick.h"

namespace Handoff {

QString normalisedAppName(const QString& name)
{
    QString text = name.trimmed().toLower();
    if (text.endsWith(u".app"))
        text.chop(4);
    return text;
}

} // namespace Handoff
