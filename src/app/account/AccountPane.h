#pragma once
// The account pane: without a sign-in, the sign-in view (heading, the providers' buttons,
// the progress of a sign-in with its cancel button, notice and error, the terms line and the
// custom-server note); signed in, the account form (the address, usage, sign-out, account
// deletion and the deletion page's link). It draws the account state and calls its actions.
// The full layout has the application's icon and an outer margin; the compact one neither.
#include <QList>
#include <QWidget>

class AccountState;
class QLabel;
class QPushButton;
class QStackedLayout;
class QStackedWidget;

// A Markdown text as the rich text a label shows, its links clickable where the label opens
// them; a text that is no Markdown shows as it is.
QString markdownText(const QString& markdown, Qt::Alignment alignment = Qt::AlignLeft);

class AccountPane : public QWidget
{
    Q_OBJECT
public:
    explicit AccountPane(AccountState& state, bool compact = false, QWidget* parent = nullptr);

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    QWidget* buildSignInView(bool compact);
    QWidget* buildAccountForm();
    void update();
    void formMayHaveAppeared();
    void paintMarks();

    AccountState& m_state;
    QStackedLayout* m_pages = nullptr;
    QWidget* m_signInView = nullptr;
    QWidget* m_accountForm = nullptr;
    // Sign-in view.
    QWidget* m_notice = nullptr;
    QLabel* m_noticeMark = nullptr;
    QLabel* m_noticeText = nullptr;
    QStackedWidget* m_block = nullptr;
    QLabel* m_progressText = nullptr;
    QPushButton* m_cancel = nullptr;
    QWidget* m_signInError = nullptr;
    QLabel* m_signInErrorText = nullptr;
    QLabel* m_devNote = nullptr;
    // Account form.
    QLabel* m_address = nullptr;
    QWidget* m_unsaved = nullptr;
    QWidget* m_formError = nullptr;
    QLabel* m_formErrorText = nullptr;
    QList<QLabel*> m_errorMarks;
    // The form is on screen: it loads the usage once each time it comes on.
    bool m_formShown = false;
};
