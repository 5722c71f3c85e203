#pragma once
// The "Sign in with Apple" button. Linux has no system button to host, so it is drawn the way Apple asks for on
// other platforms: a black rounded rectangle with the white Apple mark and the title in semibold white. It dims to
// 55 % while disabled (disable it the ordinary way) and runs `onTap` only while enabled.
#include <QAbstractButton>
#include <functional>

namespace pelko {

class AppleSignInFillButton : public QAbstractButton
{
    Q_OBJECT
public:
    static constexpr qreal kDisabledOpacity = 0.55;
    // What the button asks for where its layout offers no size.
    static constexpr int kDefaultWidth = 300;
    static constexpr int kDefaultHeight = 44;
    // The mark as a resource: the "apple" path of the simple-icons package (CC0), in white.
    static constexpr auto kMarkResource = ":/icons/apple.logo.svg";

    AppleSignInFillButton(qreal cornerRadius, std::function<void()> onTap, QWidget *parent = nullptr);

    qreal cornerRadius() const { return m_cornerRadius; }
    void setCornerRadius(qreal radius);
    void setOnTap(std::function<void()> onTap) { m_onTap = std::move(onTap); }
    // "通过 Apple 登录" / "Sign in with Apple" in the in-app language.
    static QString title();

    QSize sizeHint() const override { return {kDefaultWidth, kDefaultHeight}; }
    QSize minimumSizeHint() const override { return {140, 30}; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void tapped();

    qreal m_cornerRadius;
    std::function<void()> m_onTap;
};

} // namespace pelko
