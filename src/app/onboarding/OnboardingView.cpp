/*
 * Shows the first-run steps as a stack of pages under a row of dots, with a footer of buttons. The
 * model holds the state: buttons and input fields write to it, its signals all lead to update(),
 * and update() rewrites what changes on the pages from the model, the account and the callbacks in
 * the actions. The account is followed separately, because a sign-in made on the sign-in page also
 * moves to the next step. The constructor builds every page before the first update(), which uses
 * widgets from all of them. Page order in the stack must match the numeric values of the steps.
 */
#include "app/onboarding/OnboardingView.h"

#include "app/account/AccountPane.h"
#include "app/account/AccountState.h"
#include "app/onboarding/OnboardingMarks.h"
#include "app/onboarding/PermissionRow.h"
#include "app/shell/Links.h"
#include "app/shell/PlainText.h"
#include "app/shell/StringsBundle.h"
#include "core/settings/Settings.h"

#include <QApplication>
#include <QCheckBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace {

using Step = OnboardingModel::Step;

// One dot per step, the current one in the link colour.
class StepDots : public QWidget
{
public:
    StepDots(const OnboardingModel& model, QWidget* parent)
        : QWidget(parent)
        , m_model(model)
    {
        // Five dots of 7 with four gaps of 8 make 67 pixels. Another step needs a larger width
        // here, or its dot is cut off.
        setFixedSize(5 * 7 + 4 * 8, 7);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        for (const Step step : OnboardingModel::allSteps) {
            // The link colour, not the selection's: it is made to stand out from the window
            // as text does, where a dark theme's selection colour sinks into it.
            QColor color = palette().color(QPalette::Link);
            if (step != m_model.step()) {
                color = palette().color(QPalette::WindowText);
                color.setAlphaF(0.3);
            }
            p.setBrush(color);
            // Each dot starts 15 pixels (7 plus the gap of 8) after the one before, so the step
            // with value 4 is drawn from 60 to 67. This relies on step values counting up from 0.
            p.drawEllipse(QRectF(int(step) * 15, 0, 7, 7));
        }
    }

private:
    // Read anew at each paint and not owned; the model must outlive the widget. The widget does
    // not listen to the model, so the view asks for the repaint.
    const OnboardingModel& m_model;
};

// A rounded box behind a group: filled with the base colour and edged like a separator.
class RoundedBox : public QFrame
{
public:
    RoundedBox(int radius, QPalette::ColorRole fill, QWidget* parent)
        : QFrame(parent)
        , m_radius(radius)
        , m_fill(fill)
    {}

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        QPainterPath path;
        // The half-pixel inset puts the one-pixel edge wholly inside the widget; on the bare
        // rectangle half of the line would fall outside and be clipped.
        path.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), m_radius, m_radius);
        p.fillPath(path, palette().color(m_fill));
        p.setPen(QPen(palette().color(QPalette::Mid), 1));
        p.drawPath(path);
    }

private:
    int m_radius;
    // A palette role and not a colour, so the fill is looked up at each paint and follows a change
    // of theme.
    QPalette::ColorRole m_fill;
};

// A plain frame line takes its foreground role's colour, here Mid, the same as the edge of
// RoundedBox.
QFrame* divider(QWidget* parent)
{
    auto* line = new QFrame(parent);
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Plain);
    line->setForegroundRole(QPalette::Mid);
    return line;
}

// A title and a centred body that wraps and never cuts off.
QWidget* header(const QString& title, const QString& body, QLabel** bodyLabel = nullptr)
{
    // Made without a parent: the layout the caller adds it to takes it over. Through bodyLabel the
    // caller can keep the body's label, for a text that is set later.
    auto* box = new QWidget;
    auto* layout = new QVBoxLayout(box);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(8);
    auto* heading = PlainText::label(title, box);
    QFont font = heading->font();
    font.setBold(true);
    font.setPointSizeF(font.pointSizeF() * 1.45);
    heading->setFont(font);
    heading->setAlignment(Qt::AlignCenter);
    heading->setWordWrap(true);
    layout->addWidget(heading);
    auto* text = PlainText::label(body, box);
    text->setAlignment(Qt::AlignCenter);
    text->setWordWrap(true);
    text->setForegroundRole(QPalette::PlaceholderText);
    layout->addWidget(text);
    if (bodyLabel)
        *bodyLabel = text;
    return box;
}

// A mark and a text side by side, the text wrapping at its full height.
QWidget* markedLabel(const QPixmap& mark, const QString& text, QLabel** textLabel = nullptr)
{
    auto* box = new QWidget;
    auto* layout = new QHBoxLayout(box);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(6);
    auto* icon = PlainText::label({}, box);
    icon->setPixmap(mark);
    // Keeps the mark beside the first line when the text wraps to several.
    icon->setAlignment(Qt::AlignTop);
    layout->addWidget(icon);
    auto* label = PlainText::label(text, box);
    label->setWordWrap(true);
    layout->addWidget(label, 1);
    // The name is a copy of the text at this moment. Whoever changes the label later must set the
    // name as well, as update() does for the fn warning.
    box->setAccessibleName(text);
    if (textLabel)
        *textLabel = label;
    return box;
}

// Adds only the stretch above the content. The caller adds an equal one after its last widget;
// without it the group would sink to the bottom of the page.
QVBoxLayout* centredStack(QWidget* page, int spacing)
{
    auto* layout = new QVBoxLayout(page);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(spacing);
    layout->addStretch(1);
    return layout;
}

} // namespace

// The address signed in at the start is kept in m_email, so that accountChanged() can tell a new
// sign-in from one that was there before the window opened.
OnboardingView::OnboardingView(OnboardingModel& model, AccountState& account, Actions actions,
                               QWidget* parent)
    : QWidget(parent)
    , m_model(model)
    , m_account(account)
    , m_actions(std::move(actions))
    , m_email(account.signedInEmail())
{
    setFixedSize(width, height);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 18, 0, 0);
    layout->setSpacing(0);

    m_dots = new StepDots(m_model, this);
    m_dots->setObjectName(QStringLiteral("stepDots"));
    layout->addWidget(m_dots, 0, Qt::AlignHCenter);

    m_pages = new QStackedWidget(this);
    m_pages->setContentsMargins(36, 0, 36, 0);
    // update() uses the step's number as the page index, so these five calls must stay in the
    // order of the steps.
    m_pages->addWidget(buildWelcome());
    m_pages->addWidget(buildPermissions());
    m_pages->addWidget(buildSignIn());
    m_pages->addWidget(buildTryIt());
    m_pages->addWidget(buildDone());
    layout->addWidget(m_pages, 1);
    layout->addWidget(divider(this));
    layout->addWidget(buildFooter());

    // Every model signal leads to the same full refresh, so a new signal needs only an entry in
    // this list and its line in update().
    for (const auto signal :
         {&OnboardingModel::stepChanged, &OnboardingModel::micChanged,
          &OnboardingModel::accessibilityChanged, &OnboardingModel::inputMonitoringChanged,
          &OnboardingModel::fnWarningChanged, &OnboardingModel::dictatedChanged,
          &OnboardingModel::launchAtLoginChanged})
        connect(&m_model, signal, this, &OnboardingView::update);
    connect(&m_account, &AccountState::changed, this, &OnboardingView::accountChanged);
    // Fills in the texts, visibility and check state that the builders leave open. It must come
    // after buildFooter(), since it uses the footer's buttons too.
    update();
}

QWidget* OnboardingView::buildWelcome()
{
    auto* page = new QWidget;
    QVBoxLayout* layout = centredStack(page, 18);
    auto* icon = PlainText::label({}, page);
    icon->setPixmap(OnboardingMarks::appIcon(96, palette().color(QPalette::Highlight)));
    icon->setFixedSize(96, 96);
    // An application icon may give a smaller pixmap than the 96 asked for; scaling makes it fill
    // the label.
    icon->setScaledContents(true);
    layout->addWidget(icon, 0, Qt::AlignHCenter);
    layout->addWidget(header(localized("onb.welcomeTitle"), localized("onb.welcomeBody")));
    layout->addStretch(1);
    return page;
}

QWidget* OnboardingView::buildPermissions()
{
    auto* page = new QWidget;
    QVBoxLayout* layout = centredStack(page, 16);
    layout->addWidget(header(localized("onb.permTitle"), localized("onb.permBody")));

    auto* panel = new RoundedBox(10, QPalette::Base, page);
    auto* rows = new QVBoxLayout(panel);
    rows->setContentsMargins(14, 0, 14, 0);
    rows->setSpacing(0);
    // The microphone request goes through the model, while the two rows below call the actions
    // directly.
    m_micRow = new PermissionRow(
        QStringLiteral("audio-input-microphone"), QStringLiteral(":/onboarding/microphone.svg"),
        localized("perm.mic"), localized("perm.micWhy"), [this] { m_model.allowMicrophone(); },
        panel);
    m_axRow =
        new PermissionRow(QStringLiteral("preferences-desktop-accessibility"),
                          QStringLiteral(":/onboarding/accessibility.svg"), localized("perm.ax"),
                          localized("perm.axWhy"), m_actions.allowAccessibility, panel);
    m_imRow = new PermissionRow(QStringLiteral("input-keyboard"),
                                QStringLiteral(":/onboarding/keyboard.svg"), localized("perm.im"),
                                localized("perm.imWhy"), m_actions.allowInputMonitoring, panel);
    if (!m_actions.shortcutExplanation.isEmpty())
        m_imRow->setExplanation(m_actions.shortcutExplanation);
    // An empty callback means there is nothing to call, so the row is told that it cannot be
    // allowed from here.
    m_imRow->setAllowable(bool(m_actions.allowInputMonitoring));
    rows->addWidget(m_micRow);
    rows->addWidget(divider(panel));
    rows->addWidget(m_axRow);
    rows->addWidget(divider(panel));
    rows->addWidget(m_imRow);
    layout->addWidget(panel);

    auto* notice = PlainText::label({}, page);
    // The notice carries a link to the privacy page, so this label is switched to rich text, and
    // the label opens the link itself.
    notice->setTextFormat(Qt::RichText);
    notice->setText(markdownText(
        localized("onb.voiceNotice", Links::page(QStringLiteral("privacy")).toString())));
    notice->setOpenExternalLinks(true);
    notice->setWordWrap(true);
    notice->setForegroundRole(QPalette::PlaceholderText);
    QFont small = notice->font();
    small.setPointSizeF(small.pointSizeF() * 0.85);
    notice->setFont(small);
    layout->addWidget(notice);
    layout->addStretch(1);
    return page;
}

QWidget* OnboardingView::buildSignIn()
{
    auto* page = new QWidget;
    auto* layout = new QVBoxLayout(page);
    layout->setContentsMargins(0, 0, 0, 0);
    // Both the callback and the widget it returns may be missing; the page then stays empty, and
    // Next still waits for a sign-in.
    if (m_actions.accountView) {
        if (QWidget* view = m_actions.accountView(page))
            layout->addWidget(view);
    }
    return page;
}

QWidget* OnboardingView::buildTryIt()
{
    auto* page = new QWidget;
    QVBoxLayout* layout = centredStack(page, 14);
    // The body is left empty here because it names the current shortcut, which may change while
    // the window is open; update() sets it.
    layout->addWidget(header(localized("onb.tryTitle"), QString(), &m_tryBody));

    m_missingPerms = markedLabel(OnboardingMarks::warning(16), localized("onb.tryMissingPerms"));
    layout->addWidget(m_missingPerms);
    m_backToPerms = new QPushButton(localized("onb.backToPerms"), page);
    connect(m_backToPerms, &QPushButton::clicked, this,
            [this] { m_model.setStep(Step::permissions); });
    layout->addWidget(m_backToPerms, 0, Qt::AlignHCenter);

    auto* box = new RoundedBox(8, QPalette::Base, page);
    box->setFixedHeight(110);
    auto* boxLayout = new QVBoxLayout(box);
    // One pixel on each side keeps the text field off the edge that the box paints.
    boxLayout->setContentsMargins(1, 1, 1, 1);
    m_tryBox = new QPlainTextEdit(box);
    m_tryBox->setFrameShape(QFrame::NoFrame);
    // Neither the field nor its viewport fills its background, so the box's rounded fill shows
    // through and no square corners cover it.
    m_tryBox->viewport()->setAutoFillBackground(false);
    m_tryBox->setAutoFillBackground(false);
    m_tryBox->setPlaceholderText(localized("onb.tryPlaceholder"));
    m_tryBox->setAccessibleName(localized("onb.tryPlaceholder"));
    // Tab moves on to the next control instead of typing a tab, so the keyboard can leave the
    // field.
    m_tryBox->setTabChangesFocus(true);
    m_tryBox->document()->setDocumentMargin(6);
    // The stored text goes in before the signal is connected, so restoring it is not written back
    // to the model as an edit.
    m_tryBox->setPlainText(m_model.tryText());
    connect(m_tryBox, &QPlainTextEdit::textChanged, this,
            [this] { m_model.setTryText(m_tryBox->toPlainText()); });
    boxLayout->addWidget(m_tryBox);
    layout->addWidget(box);

    m_success = markedLabel(OnboardingMarks::check(16), localized("onb.trySuccess"));
    layout->addWidget(m_success);

    // The text names what fnDescribe returns, so it stays empty until update() has a warning to
    // show.
    m_fnWarning = markedLabel(OnboardingMarks::warning(16), QString(), &m_fnWarningText);
    layout->addWidget(m_fnWarning);
    m_openKeyboard = new QPushButton(localized("settings.openKeyboard"), page);
    connect(m_openKeyboard, &QPushButton::clicked, this, [this] {
        if (m_actions.openKeyboardSettings)
            m_actions.openKeyboardSettings();
    });
    layout->addWidget(m_openKeyboard, 0, Qt::AlignHCenter);

    auto* change = new QPushButton(localized("onb.changeShortcut"), page);
    // A link that is a button: a flat button's text colour is the style's to choose (Adwaita
    // draws it as plain text), so the sheet asks for the palette's link colour.
    change->setCursor(Qt::PointingHandCursor);
    change->setObjectName(QStringLiteral("changeShortcut"));
    change->setStyleSheet(
        QStringLiteral("QPushButton { color: palette(link); background: transparent; border: none;"
                       " padding: 4px 8px; }"
                       "QPushButton:hover, QPushButton:focus { text-decoration: underline; }"));
    connect(change, &QPushButton::clicked, this, [this] {
        if (m_actions.openShortcuts)
            m_actions.openShortcuts();
    });
    layout->addWidget(change, 0, Qt::AlignHCenter);
    layout->addStretch(1);
    return page;
}

QWidget* OnboardingView::buildDone()
{
    auto* page = new QWidget;
    QVBoxLayout* layout = centredStack(page, 18);
    auto* mark = PlainText::label({}, page);
    mark->setPixmap(OnboardingMarks::check(56));
    layout->addWidget(mark, 0, Qt::AlignHCenter);
    layout->addWidget(header(localized("onb.doneTitle"), localized("onb.doneBody")));
    // The check state comes from the first update(), not from here.
    m_launchAtLogin = new QCheckBox(localized("general.launchAtLogin"), page);
    connect(m_launchAtLogin, &QCheckBox::toggled, this,
            [this](bool on) { m_model.setLaunchAtLogin(on); });
    layout->addWidget(m_launchAtLogin, 0, Qt::AlignHCenter);
    layout->addStretch(1);
    return page;
}

QWidget* OnboardingView::buildFooter()
{
    auto* footer = new QWidget(this);
    auto* layout = new QHBoxLayout(footer);
    layout->setContentsMargins(16, 16, 16, 16);
    m_back = new QPushButton(localized("onb.back"), footer);
    connect(m_back, &QPushButton::clicked, this, [this] { move(-1); });
    layout->addWidget(m_back);
    layout->addStretch(1);
    m_later = new QPushButton(localized("onb.later"), footer);
    // Does the same as Next, but stays usable while signed out, which is how the sign-in step is
    // skipped where update() shows this button.
    connect(m_later, &QPushButton::clicked, this, [this] { move(+1); });
    layout->addWidget(m_later);
    m_finish = new QPushButton(localized("onb.finish"), footer);
    // Finish and Next are both marked as default. That does not clash, because update() shows
    // Finish on the last step only and Next on all the others.
    m_finish->setDefault(true);
    connect(m_finish, &QPushButton::clicked, this, [this] {
        if (m_actions.finish)
            m_actions.finish();
    });
    layout->addWidget(m_finish);
    m_next = new QPushButton(localized("onb.next"), footer);
    m_next->setDefault(true);
    connect(m_next, &QPushButton::clicked, this, [this] { move(+1); });
    layout->addWidget(m_next);
    return footer;
}

void OnboardingView::setAccessibilityNote(const QString& text)
{
    m_axRow->setNote(text);
}

// Gets only the keys that the focused child leaves unhandled; in the try-it field Return starts a
// new line instead. The key is accepted even when the button takes no press, so on the sign-in
// page, while signed out, Return does nothing and goes no further up.
void OnboardingView::keyPressEvent(QKeyEvent* event)
{
    // Return presses the default button of the footer, when it takes presses.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        QPushButton* button = m_model.step() == Step::done ? m_finish : m_next;
        if (button->isVisible() && button->isEnabled())
            button->click();
        event->accept();
        return;
    }
    QWidget::keyPressEvent(event);
}

// The event comes both when the window gains and when it loses activation; the check lets only the
// gain through. The shortcut texts come from plain callbacks that announce no change, so they have
// to be read again here.
void OnboardingView::changeEvent(QEvent* event)
{
    // Back from the settings window: the shortcuts may have changed there.
    if (event->type() == QEvent::ActivationChange && isActiveWindow())
        update();
    QWidget::changeEvent(event);
}

// Steps by number: from the sign-in page, 2, an offset of +1 gives 3, the try-it page. Where
// stepFromRaw() knows no such step, nothing happens. The name hides QWidget::move(), so a call
// inside this class changes the step and not the window's position.
void OnboardingView::move(int offset)
{
    if (const auto step = OnboardingModel::stepFromRaw(int(m_model.step()) + offset))
        m_model.setStep(*step);
}

void OnboardingView::accountChanged()
{
    // Compares addresses, not just whether someone is signed in. Signed out to an address moves on
    // from the sign-in page, and so does one address to another; a sign-out, or a signal that
    // leaves the address as it was, only refreshes. The new address is stored whatever the step,
    // so a sign-in made on another page does not count as new later.
    const std::optional<QString> email = m_account.signedInEmail();
    const bool changed = email != m_email;
    m_email = email;
    // A sign-in made on the sign-in page moves on; being signed in already does not.
    if (changed && email && m_model.step() == Step::signIn)
        m_model.setStep(Step::tryIt);
    else
        update();
}

// Sets everything from the current state and keeps nothing from the last call, so it may run at
// any time once the constructor has built the widgets, and as often as needed. It hides
// QWidget::update(): calling it is no request to repaint, which is why the dots, which read the
// model as they paint, are asked for one explicitly.
void OnboardingView::update()
{
    const Step step = m_model.step();
    m_pages->setCurrentIndex(int(step));
    m_dots->update();

    m_micRow->setGranted(m_model.mic());
    m_axRow->setGranted(m_model.accessibility());
    m_imRow->setGranted(m_model.inputMonitoring());

    m_tryBody->setText(
        localized("onb.tryBody", m_actions.shortcutHint ? m_actions.shortcutHint() : QString()));
    // One missing permission out of the three is enough to show the warning and the way back; the
    // try-it field stays usable all the same.
    const bool missing = !m_model.mic() || !m_model.accessibility() || !m_model.inputMonitoring();
    m_missingPerms->setVisible(missing);
    m_backToPerms->setVisible(missing);
    m_success->setVisible(m_model.dictated());
    m_fnWarning->setVisible(m_model.fnWarning());
    // Shown only when there is also a callback behind it, so the button never appears without an
    // effect.
    m_openKeyboard->setVisible(m_model.fnWarning() && m_actions.openKeyboardSettings);
    if (m_model.fnWarning()) {
        const QString text = localized("settings.fnWarning",
                                       m_actions.fnDescribe ? m_actions.fnDescribe() : QString());
        m_fnWarningText->setText(text);
        // The name was taken from an empty text when the label was built, so it has to follow the
        // text here.
        m_fnWarning->setAccessibleName(text);
    }
    // setChecked() emits toggled, which writes to the model again; the comparison keeps a refresh
    // that changes nothing from touching it.
    if (m_launchAtLogin->isChecked() != m_model.launchAtLogin())
        m_launchAtLogin->setChecked(m_model.launchAtLogin());

    const bool signedIn = m_account.signedIn();
    m_back->setVisible(step != Step::welcome);
    // Later appears only on the sign-in step, while signed out and with a server other than the
    // default. With the default server a signed-out user sees Back and a disabled Next there, so
    // the step cannot be skipped.
    m_later->setVisible(step == Step::signIn && !signedIn && !Settings::usesDefaultServer());
    m_finish->setVisible(step == Step::done);
    m_next->setVisible(step != Step::done);
    // Only the sign-in step holds Next back. A sign-in there leads to accountChanged(), which
    // moves on by itself; someone who comes back to the page signed in finds Next enabled.
    m_next->setEnabled(step != Step::signIn || signedIn);
}
