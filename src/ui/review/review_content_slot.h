#pragma once
// The one content a review view shows at a time (a picker, a set body, a start view, a loading view), in its place
// in the view's layout. A content that goes is let go of later, since the click that replaced it may come from
// inside it. While the content is a loading view, the slot follows its `shown` as loaderUp: the host keeps the
// loading view up until its ending has played. A loading view hidden with its window (one that closes hides
// everything in it) stays up: nothing is built into a window on its way out. Given the colour the contents lie on,
// a content that replaces another fades in from it along the standard spring (at once with reduce motion or
// unseen). The keyboard follows the contents: a content that replaces the one the focus was in is given the focus
// (and hands it on to its own control), so the focus never drops out of the view to whatever follows it in the
// window.
#include <QColor>
#include <QObject>
#include <QPointer>
#include <functional>

class QVBoxLayout;
class QWidget;

namespace pelko {

class PelkoLoadingView;

class ReviewContentSlot : public QObject
{
    Q_OBJECT
public:
    // A content with this property set true takes the focus itself and hands it on to its own control; any other
    // content's first control is given the focus.
    static constexpr const char *kHandsFocusOnProperty = "handsFocusOn";

    // Contents go into `layout` at `index`, stretched.
    ReviewContentSlot(QVBoxLayout *layout, int index, QObject *parent);

    QWidget *current() const { return m_current; }
    PelkoLoadingView *loading() const { return m_loading; }
    bool loaderUp() const { return m_loaderUp; }

    // What the contents lie on; without it contents change at once.
    void setFadeGround(std::function<QColor()> ground) { m_ground = std::move(ground); }
    // 0 as a new content starts to fade in ... 1 once it stands alone.
    qreal fadeProgress() const;

    void show(QWidget *content);
    void showLoading(PelkoLoadingView *view);
    // Nothing shows; the loader is no longer followed.
    void clear();

Q_SIGNALS:
    void loaderUpChanged();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void setLoaderUp(bool up);
    bool holdsKeyboard() const;
    // Takes `content` (the loading view `loading`, when it is one) in place of the current one: placed first,
    // focused when `keyboard`, the old one let go of.
    void replaceWith(QWidget *content, bool keyboard, PelkoLoadingView *loading = nullptr);
    // Puts `content` in place, fading it in when it replaces another content on screen.
    void place(QWidget *content, bool replacing);

    QVBoxLayout *m_layout;
    int m_index;
    QPointer<QWidget> m_current;
    PelkoLoadingView *m_loading = nullptr;
    bool m_loaderUp = false;
    std::function<QColor()> m_ground;
    // Over the content fading in: the ground colour, thinning out.
    QPointer<QWidget> m_veil;
};

} // namespace pelko
