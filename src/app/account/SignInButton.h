#pragma once
// A provider's sign-in button: the provider's mark and caption, centred in a rounded
// 280 x 36 frame with the provider's colours for a light or a dark palette. It reads to
// accessibility as its caption; the whole frame is clickable.
#include "core/account/Auth.h"

#include <QPushButton>

class SignInButton : public QPushButton
{
    Q_OBJECT
public:
    explicit SignInButton(AuthProvider provider, QWidget* parent = nullptr);

    AuthProvider provider() const { return m_provider; }

    struct Colours
    {
        QColor fill;
        QColor border;
        QColor caption;
    };
    // The provider's colours for a light (false) or dark (true) palette.
    static Colours colours(AuthProvider provider, bool dark);

    QSize sizeHint() const override { return {280, 36}; }
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    AuthProvider m_provider;
};
