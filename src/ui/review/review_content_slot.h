#pragma once
// The one content a review view shows at a time (a picker, a set body, a start view, a loading view), in its place
// in the view's layout. A content that goes is let go of later, since the click that replaced it may come from
// inside it. While the content is a loading view, the slot follows its `shown` as loaderUp: the host keeps the
// loading view up until its ending has played.
#include <QObject>
#include <QPointer>

class QVBoxLayout;
class QWidget;

namespace pelko {

class PelkoLoadingView;

class ReviewContentSlot : public QObject
{
    Q_OBJECT
public:
    // Contents go into `layout` at `index`, stretched.
    ReviewContentSlot(QVBoxLayout *layout, int index, QObject *parent);

    QWidget *current() const { return m_current; }
    PelkoLoadingView *loading() const { return m_loading; }
    bool loaderUp() const { return m_loaderUp; }

    void show(QWidget *content);
    void showLoading(PelkoLoadingView *view);
    // Nothing shows; the loader is no longer followed.
    void clear();

Q_SIGNALS:
    void loaderUpChanged();

private:
    void setLoaderUp(bool up);

    QVBoxLayout *m_layout;
    int m_index;
    QPointer<QWidget> m_current;
    PelkoLoadingView *m_loading = nullptr;
    bool m_loaderUp = false;
};

} // namespace pelko
