/*
 * Lays out one permission row and switches its end between mark and button. Two flags hold the
 * whole state: the setters store one and call update(), which alone decides what is visible.
 */
#include "app/onboarding/PermissionRow.h"

#include "app/onboarding/OnboardingMarks.h"
#include "app/shell/PlainText.h"
#include "app/shell/StringsBundle.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

PermissionRow::PermissionRow(const QString& themeIcon, const QString& ownIcon, const QString& title,
                             const QString& why, std::function<void()> allow, QWidget* parent)
    : QWidget(parent)
    , m_title(title)
{
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 10, 0, 10);
    layout->setSpacing(12);

    auto* icon = PlainText::label({}, this);
    icon->setPixmap(
        OnboardingMarks::themed(themeIcon, ownIcon, palette().color(QPalette::Link), 18));
    // Wider than the 18 point mark, so the titles of stacked rows line up whatever shape their
    // marks have.
    icon->setFixedWidth(28);
    icon->setAlignment(Qt::AlignCenter);
    icon->setAccessibleName(QString()); // decoration
    layout->addWidget(icon);

    auto* texts = new QVBoxLayout;
    texts->setSpacing(2);
    auto* heading = PlainText::label(title, this);
    QFont bold = heading->font();
    bold.setBold(true);
    heading->setFont(bold);
    texts->addWidget(heading);
    m_why = PlainText::label(why, this);
    m_why->setWordWrap(true);
    // A palette role instead of a fixed colour lets the text follow a change of theme.
    m_why->setForegroundRole(QPalette::PlaceholderText);
    texts->addWidget(m_why);
    m_note = PlainText::label({}, this);
    m_note->setWordWrap(true);
    // A hidden label takes no room in the layout, so a row without a note keeps no gap for it.
    m_note->hide();
    texts->addWidget(m_note);
    // The stretch gives the texts all spare width and pushes the mark or button to the end.
    layout->addLayout(texts, 1);

    m_allowed = new QWidget(this);
    auto* allowedLayout = new QHBoxLayout(m_allowed);
    allowedLayout->setContentsMargins(0, 0, 0, 0);
    allowedLayout->setSpacing(4);
    auto* check = PlainText::label({}, m_allowed);
    check->setPixmap(OnboardingMarks::check(16));
    allowedLayout->addWidget(check);
    auto* allowedText = PlainText::label(localized("perm.allowed"), m_allowed);
    allowedLayout->addWidget(allowedText);
    m_allowed->setAccessibleName(title + QStringLiteral(": ") + localized("perm.allowed"));
    layout->addWidget(m_allowed);

    m_allow = new QPushButton(localized("perm.allow"), this);
    m_allow->setAccessibleName(localized("perm.allow") + QStringLiteral(": ") + title);
    connect(m_allow, &QPushButton::clicked, this, [allow = std::move(allow)] {
        // Calling an empty std::function would throw, so a row without an action ignores the
        // click.
        if (allow)
            allow();
    });
    layout->addWidget(m_allow);

    setAccessibleName(title);
    setAccessibleDescription(why);
    // Applies the initial flags: not granted and allowable, so the row starts with its button.
    update();
}

void PermissionRow::setGranted(bool granted)
{
    m_granted = granted;
    update();
}

void PermissionRow::setExplanation(const QString& text)
{
    m_why->setText(text);
    // Set along with the label, or a screen reader would go on reading the old reason.
    setAccessibleDescription(text);
}

void PermissionRow::setNote(const QString& text)
{
    m_note->setText(text);
    m_note->setVisible(!text.isEmpty());
}

void PermissionRow::setAllowable(bool allowable)
{
    m_allowable = allowable;
    update();
}

// Hides QWidget::update(), so a plain update() in this class sets visibility and does not request
// a repaint. Granted shows the mark, missing and allowable the button, missing and not allowable
// neither.
void PermissionRow::update()
{
    m_allowed->setVisible(m_granted);
    m_allow->setVisible(!m_granted && m_allowable);
}
