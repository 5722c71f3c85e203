#pragma once
// The picture of a popup notice: a faint placeholder with the loading mark until the picture is in, then the
// picture filling the offered rectangle (cropped, aspect kept), clipped to a rounded rectangle. It loads while it is
// on screen, starts again when its address changes, and reports a picture that cannot be had once, without retrying;
// the layout then drops it.
#include <QImage>
#include <QPointer>
#include <QUrl>
#include <QWidget>
#include <optional>

namespace pelko {

class PelkoLoader;
class SpringAnimation;

class AppPopupImage : public QWidget
{
    Q_OBJECT
public:
    AppPopupImage(QUrl url, qreal loader, qreal cornerRadius, QWidget *parent = nullptr);

    const QUrl &url() const { return m_url; }
    void setUrl(const QUrl &url);
    qreal loaderSize() const { return m_loaderSize; }
    qreal cornerRadius() const { return m_cornerRadius; }
    bool hasImage() const { return m_image.has_value(); }
    bool isLoading() const { return m_loading; }
    // Present while the placeholder shows.
    PelkoLoader *loader() const;

    QSize sizeHint() const override;

Q_SIGNALS:
    // The picture could not be had: not https (or this machine), no answer, another status than 200, 15 MiB or
    // more, or no picture at all.
    void failed();
    void imageChanged();

protected:
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    void startLoading();
    void placeLoader();
    void received(quint64 generation, const std::optional<QImage> &image);

    QUrl m_url;
    qreal m_loaderSize;
    qreal m_cornerRadius;
    std::optional<QImage> m_image;
    QPointer<PelkoLoader> m_loader;
    SpringAnimation *m_fade;
    qreal m_imageOpacity = 0;
    // Each start counts up; a late answer of an earlier start is dropped.
    quint64 m_generation = 0;
    bool m_loading = false;
    bool m_failed = false;
};

} // namespace pelko
