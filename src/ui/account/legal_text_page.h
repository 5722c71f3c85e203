#pragma once
// The terms of use or the privacy policy as the application bundles them, with a close button. The settings'
// legal pages take its place once they exist; until then the terms sheet opens this one.
#include <QString>
#include <QWidget>
#include <functional>

namespace pelko {

class StyledButton;

class LegalTextPage : public QWidget
{
    Q_OBJECT
public:
    enum class Kind { termsOfUse, privacyPolicy };

    LegalTextPage(Kind kind, std::function<void()> onClose, QWidget *parent = nullptr);

    Kind kind() const { return m_kind; }
    StyledButton *closeButton() const { return m_close; }
    // The bundled text in the in-app language (Chinese, else English).
    static QString bundledText(Kind kind);

private:
    Kind m_kind;
    StyledButton *m_close;
};

} // namespace pelko
