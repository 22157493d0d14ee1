/*
 * Builds two pages, the sign-in view and the account form, and keeps both alive for the pane's
 * lifetime, one on show at a time. Control runs in a loop: a click calls an action slot of the
 * shared state, the action changes the state, and its changed() signal brings update() to copy the
 * state into the widgets. Nothing is stored here but the widgets and the flag that limits usage
 * loading to once per appearance of the form. Colours are applied apart from this, by
 * paintMarks(), at construction and on a palette change.
 */
#include "app/account/AccountPane.h"

#include "app/account/AccountMarks.h"
#include "app/account/AccountState.h"
#include "app/account/SignInButton.h"
#include "app/account/UsageSection.h"
#include "app/shell/Links.h"
#include "app/shell/PlainText.h"
#include "app/shell/StringsBundle.h"
#include "core/settings/Settings.h"

#include <QApplication>
#include <QDesktopServices>
#include <QEvent>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QStackedLayout>
#include <QStackedWidget>
#include <QTextBlockFormat>
#include <QTextCursor>
#include <QTextDocument>
#include <QVBoxLayout>

namespace {

const QColor green(52, 168, 83);
const QColor red(217, 48, 37);
const QColor redOnDark(255, 105, 97);

QLabel* wrapped(const QString& text, Qt::Alignment alignment = Qt::AlignHCenter)
{
    auto* label = PlainText::label(text);
    label->setWordWrap(true);
    label->setAlignment(alignment);
    return label;
}

// A palette role rather than a fixed colour, so the dimmed text follows a change between light and
// dark by itself.
QLabel* dimmed(QLabel* label)
{
    label->setForegroundRole(QPalette::PlaceholderText);
    return label;
}

QLabel* caption(QLabel* label)
{
    QFont font = label->font();
    font.setPointSizeF(font.pointSizeF() * 0.85);
    label->setFont(font);
    return dimmed(label);
}

// A mark and a wrapping text side by side; the mark stays out of the accessibility tree.
QWidget* markLine(QLabel*& mark, QLabel*& text, const char* name, bool centre)
{
    auto* row = new QWidget;
    row->setObjectName(QLatin1String(name));
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(6);
    mark = PlainText::label();
    mark->setAccessibleName(QString());
    mark->setFixedSize(16, 16);
    text = PlainText::label();
    text->setObjectName(QLatin1String(name) + QStringLiteral("Text"));
    text->setWordWrap(true);
    text->setTextInteractionFlags(Qt::TextSelectableByMouse);
    if (centre)
        layout->addStretch(1);
    layout->addWidget(mark, 0, Qt::AlignTop);
    // Centred, the text gets no stretch and the two outer stretches share the spare width;
    // otherwise the text takes all the width beside the mark.
    layout->addWidget(text, centre ? 0 : 1);
    if (centre)
        layout->addStretch(1);
    return row;
}

// A widget centred in a row, at most `maxWidth` wide; unlike an aligned item of a column, a
// wrapping label in it gets the height its lines need.
QHBoxLayout* centred(QWidget* widget, int maxWidth)
{
    widget->setMaximumWidth(maxWidth);
    auto* row = new QHBoxLayout;
    row->addStretch(1);
    // The factor 100 against 1 and 1 gives the widget nearly all the width until it reaches its
    // maximum; the side stretches then split the rest. With a maximum of 340 in a row of 500,
    // about 80 remain on each side.
    row->addWidget(widget, 100);
    row->addStretch(1);
    return row;
}

// A centred line's text takes the width it needs up to its row's (a wrapping label would
// otherwise settle for a narrow one and wrap a short text).
void fitCentred(QLabel* text)
{
    const int width = text->fontMetrics().horizontalAdvance(text->text()) + 2;
    // A text measuring 120 gets a minimum of 122 and stays on one line; one measuring 500 gets 300
    // and wraps. The cap leaves room for the mark: 16 + 6 + 300 = 322, within the 340 that the
    // callers allow the row.
    text->setMinimumWidth(qMin(width, 300));
}

} // namespace

QString markdownText(const QString& markdown, Qt::Alignment alignment)
{
    // Qt's reader takes any text (what is no Markdown stays as written); a label reading the
    // Markdown itself does not wrap it reliably, so the label gets the rendered form.
    QTextDocument document;
    document.setMarkdown(markdown, QTextDocument::MarkdownDialectCommonMark);
    // When the reader yields no content, the source itself is returned, escaped because the caller
    // shows the result as rich text.
    if (document.isEmpty())
        return markdown.toHtmlEscaped();
    QTextCursor cursor(&document);
    cursor.select(QTextCursor::Document);
    QTextBlockFormat format;
    format.setAlignment(alignment);
    // Merging changes the alignment alone and leaves the blocks' other formatting, such as list or
    // heading margins, as the reader set it.
    cursor.mergeBlockFormat(format);
    return document.toHtml();
}

// Both views must be built before paintMarks() and update() run, since each of these reaches into
// widgets of both pages without checking for null.
AccountPane::AccountPane(AccountState& state, bool compact, QWidget* parent)
    : QWidget(parent)
    , m_state(state)
{
    setObjectName(QStringLiteral("accountPane"));
    m_pages = new QStackedLayout(this);
    m_signInView = buildSignInView(compact);
    m_accountForm = buildAccountForm();
    m_pages->addWidget(m_signInView);
    m_pages->addWidget(m_accountForm);
    // AccountPane::update hides QWidget::update, so a plain update() call inside this class syncs
    // the widgets with the state and is not a repaint request.
    connect(&m_state, &AccountState::changed, this, &AccountPane::update);
    paintMarks();
    update();
}

QWidget* AccountPane::buildSignInView(bool compact)
{
    auto* view = new QWidget;
    view->setObjectName(QStringLiteral("signInView"));
    auto* column = new QVBoxLayout(view);
    column->setSpacing(12);
    const int margin = compact ? 0 : 24;
    column->setContentsMargins(margin, margin, margin, margin);
    column->addStretch(1);

    if (!compact) {
        const QIcon icon = QApplication::windowIcon();
        if (!icon.isNull()) {
            auto* image = PlainText::label();
            image->setPixmap(icon.pixmap(64, 64));
            image->setAccessibleName(QString());
            image->setAlignment(Qt::AlignHCenter);
            column->addWidget(image);
        }
    }
    auto* title = wrapped(localized("account.signInTitle"));
    title->setObjectName(QStringLiteral("signInTitle"));
    QFont bold = title->font();
    bold.setPointSizeF(bold.pointSizeF() * 1.45);
    bold.setBold(true);
    title->setFont(bold);
    column->addWidget(title);
    column->addWidget(dimmed(wrapped(localized("account.signInBody"))));

    // The line starts empty; update() fills it and hides it while the state has no notice.
    QLabel* noticeMark = nullptr;
    m_notice = markLine(noticeMark, m_noticeText, "notice", true);
    m_noticeMark = noticeMark;
    column->addLayout(centred(m_notice, 340));

    // The buttons and the progress share one block of fixed height, so nothing below moves
    // when one gives way to the other.
    column->addSpacing(4);
    m_block = new QStackedWidget;
    m_block->setFixedHeight(82);
    auto* buttons = new QWidget;
    auto* buttonColumn = new QVBoxLayout(buttons);
    buttonColumn->setContentsMargins(0, 0, 0, 0);
    buttonColumn->setSpacing(10);
    for (AuthProvider provider : allAuthProviders()) {
        auto* button = new SignInButton(provider);
        // The slot is looked up in the state at the time of the click, so actions installed after
        // the pane was built are still the ones called.
        connect(button, &QPushButton::clicked, this,
                [this, provider] { m_state.signIn(provider); });
        buttonColumn->addWidget(button, 0, Qt::AlignHCenter);
    }
    auto* progress = new QWidget;
    auto* progressColumn = new QVBoxLayout(progress);
    progressColumn->setContentsMargins(0, 0, 0, 0);
    progressColumn->setSpacing(10);
    auto* progressRow = new QHBoxLayout;
    progressRow->setSpacing(8);
    auto* spinner = new QProgressBar;
    spinner->setObjectName(QStringLiteral("spinner"));
    // An empty range makes the bar a busy indicator without a percentage.
    spinner->setRange(0, 0);
    spinner->setTextVisible(false);
    spinner->setFixedSize(48, 10);
    m_progressText = PlainText::label();
    m_progressText->setObjectName(QStringLiteral("progressText"));
    progressRow->addStretch(1);
    progressRow->addWidget(spinner, 0, Qt::AlignVCenter);
    progressRow->addWidget(m_progressText, 0, Qt::AlignVCenter);
    progressRow->addStretch(1);
    progressColumn->addLayout(progressRow);
    m_cancel = new QPushButton(localized("account.cancel"));
    m_cancel->setObjectName(QStringLiteral("cancelSignIn"));
    connect(m_cancel, &QPushButton::clicked, this, [this] { m_state.cancelSignIn(); });
    progressColumn->addWidget(m_cancel, 0, Qt::AlignHCenter);
    // Keeps the progress row and the cancel button at the top of the fixed-height block, so the
    // row does not shift when the button is hidden.
    progressColumn->addStretch(1);
    // The order matters: update() selects these pages by index, 0 for the buttons and 1 for the
    // progress.
    m_block->addWidget(buttons);
    m_block->addWidget(progress);
    column->addWidget(m_block);

    QLabel* errorMark = nullptr;
    m_signInError = markLine(errorMark, m_signInErrorText, "signInError", true);
    // The error marks of both views are gathered in one list so that paintMarks() can recolour
    // them together; a new error line has to be added here too.
    m_errorMarks << errorMark;
    column->addLayout(centred(m_signInError, 340));

    auto* terms =
        caption(wrapped(localized("account.agree", Links::page(QStringLiteral("terms")).toString(),
                                  Links::page(QStringLiteral("privacy")).toString())));
    terms->setObjectName(QStringLiteral("terms"));
    // The label first holds the Markdown source with the two page addresses filled in, then its
    // rendered form. The format is set to rich text to match, and a click on a link opens it
    // outside the application.
    terms->setText(markdownText(terms->text(), Qt::AlignHCenter));
    terms->setTextFormat(Qt::RichText);
    terms->setOpenExternalLinks(true);
    column->addLayout(centred(terms, 340));

    m_devNote = caption(wrapped(localized("account.devServerNote")));
    m_devNote->setObjectName(QStringLiteral("devServerNote"));
    column->addWidget(m_devNote);
    column->addStretch(1);
    return view;
}

QWidget* AccountPane::buildAccountForm()
{
    auto* view = new QWidget;
    view->setObjectName(QStringLiteral("accountForm"));
    auto* column = new QVBoxLayout(view);
    column->setContentsMargins(24, 24, 24, 24);
    column->setSpacing(14);

    auto* who = new QFormLayout;
    m_address = PlainText::label();
    m_address->setObjectName(QStringLiteral("signedInAs"));
    m_address->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    auto* whoLabel = PlainText::label(localized("account.signedInAs"));
    whoLabel->setBuddy(m_address);
    who->addRow(whoLabel, m_address);
    column->addLayout(who);

    QLabel* unsavedMark = nullptr;
    QLabel* unsavedText = nullptr;
    m_unsaved = markLine(unsavedMark, unsavedText, "tokensUnsaved", false);
    // This text is fixed; update() only shows or hides the line.
    unsavedText->setText(localized("account.tokensUnsaved"));
    m_errorMarks << unsavedMark;
    column->addWidget(m_unsaved);

    column->addWidget(new UsageSection(m_state));

    auto* row = new QHBoxLayout;
    auto* signOut = new QPushButton(localized("account.signOut"));
    signOut->setObjectName(QStringLiteral("signOut"));
    connect(signOut, &QPushButton::clicked, this, [this] { m_state.signOut(); });
    auto* remove = new QPushButton(localized("account.delete"));
    remove->setObjectName(QStringLiteral("deleteAccount"));
    remove->setFlat(true);
    connect(remove, &QPushButton::clicked, this, [this] { m_state.deleteAccount(); });
    row->addWidget(signOut);
    row->addStretch(1);
    row->addWidget(remove);
    column->addLayout(row);

    QLabel* errorMark = nullptr;
    m_formError = markLine(errorMark, m_formErrorText, "formError", false);
    m_errorMarks << errorMark;
    column->addWidget(m_formError);

    // Both parts are escaped because they go into HTML: an ampersand in the address would
    // otherwise be read as the start of an entity, and a quote would end the attribute.
    auto* link = PlainText::label(QStringLiteral("<a href=\"%1\">%2</a>")
                                      .arg(Links::page(QStringLiteral("delete-account"))
                                               .toString(QUrl::FullyEncoded)
                                               .toHtmlEscaped(),
                                           localized("link.deleteAccount").toHtmlEscaped()));
    link->setObjectName(QStringLiteral("deleteAccountLink"));
    // Gives assistive tools the plain wording, as the label's own text is markup.
    link->setAccessibleName(localized("link.deleteAccount"));
    link->setTextFormat(Qt::RichText);
    link->setOpenExternalLinks(true);
    // Makes the link reachable and usable by keyboard as well as by mouse.
    link->setTextInteractionFlags(Qt::TextBrowserInteraction);
    column->addWidget(link);
    column->addStretch(1);
    return view;
}

// Renders the marks afresh, as their colour is part of the pixmap, and sets the matching text
// colours. Each palette is copied from its own widget and changed in one role, so the other roles
// stay. The palettes go to child widgets, never to the pane itself, so this does not set off the
// pane's changeEvent() again.
void AccountPane::paintMarks()
{
    const bool dark = AccountMarks::isDark(palette());
    const QColor errorColour = dark ? redOnDark : red;
    const qreal dpr = devicePixelRatioF();
    m_noticeMark->setPixmap(AccountMarks::pixmap(QStringLiteral("notice"), 16, dpr, green));
    QPalette noticePalette = m_noticeText->palette();
    noticePalette.setColor(QPalette::WindowText, green);
    m_noticeText->setPalette(noticePalette);
    for (QLabel* mark : std::as_const(m_errorMarks))
        mark->setPixmap(AccountMarks::pixmap(QStringLiteral("error"), 16, dpr, errorColour));
    for (QLabel* text : {m_signInErrorText, m_formErrorText}) {
        QPalette p = text->palette();
        p.setColor(QPalette::WindowText, errorColour);
        text->setPalette(p);
    }
    // The button has no member and is found by the object name given in buildAccountForm(); the
    // two names must stay equal, as the result is used without a null check.
    auto* remove = m_accountForm->findChild<QPushButton*>(QStringLiteral("deleteAccount"));
    QPalette p = remove->palette();
    p.setColor(QPalette::ButtonText, errorColour);
    remove->setPalette(p);
}

// Rewrites every state-dependent widget on both pages, whichever is on show, so it can run after
// any change and in any phase without knowing what changed.
void AccountPane::update()
{
    using Phase = AccountState::Phase;
    const bool signedIn = m_state.signedIn();
    m_pages->setCurrentWidget(signedIn ? m_accountForm : m_signInView);

    const Phase phase = m_state.phase();
    m_block->setCurrentIndex(phase == Phase::idle ? 0 : 1);
    // While idle this sets the browser text too, which is harmless because the progress page is
    // not the current one.
    m_progressText->setText(
        localized(phase == Phase::exchanging ? "account.signingIn" : "account.waitingBrowser"));
    // The bar shows no text of its own, so it borrows the progress line as its accessible name.
    if (auto* spinner = m_block->findChild<QProgressBar*>(QStringLiteral("spinner")))
        spinner->setAccessibleName(m_progressText->text());
    // Cancelling is offered only while the browser is open, not once the code is being exchanged.
    m_cancel->setVisible(phase == Phase::browser);

    const std::optional<QString>& notice = m_state.notice();
    m_notice->setVisible(notice.has_value());
    m_noticeText->setText(notice.value_or(QString()));
    fitCentred(m_noticeText);
    const std::optional<QString>& error = m_state.error();
    m_signInError->setVisible(error.has_value());
    m_signInErrorText->setText(error.value_or(QString()));
    fitCentred(m_signInErrorText);
    // The same error goes to both pages; only the current page's line is seen.
    m_formError->setVisible(error.has_value());
    m_formErrorText->setText(error.value_or(QString()));
    m_devNote->setVisible(!Settings::usesDefaultServer());

    m_address->setText(m_state.displayName());
    m_unsaved->setVisible(m_state.tokensUnsaved());
    // After a sign-out the next sign-in counts as a new appearance, so the new account's usage is
    // loaded even if the pane stayed on screen.
    if (!signedIn)
        m_formShown = false;
    formMayHaveAppeared();
}

// Reached from update() and from showEvent(), because the form can appear either way: a sign-in
// completes while the pane is visible, or a signed-in pane is brought on screen. Whichever comes
// last finds all conditions met and starts the load.
void AccountPane::formMayHaveAppeared()
{
    if (m_formShown || !m_state.signedIn() || !isVisible())
        return;
    // Set before the call: a state change made by loadUsage() re-enters update() and this method,
    // which would otherwise start another load.
    m_formShown = true;
    m_state.loadUsage();
}

void AccountPane::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    formMayHaveAppeared();
}

// Minimising the window can deliver a hide event while isVisible() stays true; the flag is then
// kept, and restoring the window does not load the usage again.
void AccountPane::hideEvent(QHideEvent* event)
{
    QWidget::hideEvent(event);
    // Shown again later (leaving the tab and coming back), the form loads anew.
    if (!isVisible())
        m_formShown = false;
}

void AccountPane::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    // Before the marks exist there is nothing to recolour; the constructor paints them once the
    // views are built.
    if (event->type() == QEvent::PaletteChange && m_noticeMark)
        paintMarks();
}
