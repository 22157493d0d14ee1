#pragma once
// The Modes pane's model: whether the mode follows the front application and the mode used
// when it does not, both written through to their settings on every assignment, and the
// per-application overrides as rows sorted by application name. reload() re-reads all three;
// nothing watches the settings in between, so whoever changes them calls it (the window when
// shown or activated, the mode commands, the pane itself after editing an override).
#include "core/protocol/SessionTypes.h"

#include <QList>
#include <QObject>
#include <QString>

class AppNames;

class ModePrefs : public QObject
{
    Q_OBJECT
public:
    struct Rule
    {
        QString bundleID;
        QString name; // the application's name, or the bundle identifier when none is found
        DictationMode mode = DictationMode::dev;
        bool operator==(const Rule&) const = default;
    };

    // Without names every rule shows its bundle identifier.
    explicit ModePrefs(AppNames* names, QObject* parent = nullptr);

    bool autoMode() const { return m_autoMode; }
    DictationMode manualMode() const { return m_manualMode; }
    const QList<Rule>& rules() const { return m_rules; }

    void setAutoMode(bool on);
    void setManualMode(DictationMode mode);

    void reload();

Q_SIGNALS:
    void autoModeChanged();
    void manualModeChanged();
    void rulesChanged();

private:
    AppNames* m_names;
    bool m_autoMode;
    DictationMode m_manualMode;
    QList<Rule> m_rules;
};
