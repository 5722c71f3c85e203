#pragma once
// The full-area waiting screen of pages and panels: a large loader above an optional title, an optional line of
// text and optional extra content, all centred in the space given. When the caller reports the end of the work the
// texts fade out, the loader plays its ending, and `shown` turns false so the caller may remove the view.
#include <QWidget>
#include <memory>

class QGraphicsOpacityEffect;
class QLabel;

namespace pelko {

class AnimationTimeline;
class PelkoLoader;

class PelkoLoadingView : public QWidget
{
    Q_OBJECT
    Q_PROPERTY(bool shown READ shown NOTIFY shownChanged)
public:
    static constexpr qreal kLoaderSize = 112;
    // The texts fade in once shown and out once finished.
    static constexpr double kTextFadeSeconds = 0.3;

    // The texts arrive in the user's language; empty ones are not shown. `extra` (may be null) goes under them.
    explicit PelkoLoadingView(const QString &title = {}, const QString &text = {}, QWidget *extra = nullptr,
                              QWidget *parent = nullptr);
    ~PelkoLoadingView() override;

    bool finished() const;
    void setFinished(bool finished);
    bool success() const;
    void setSuccess(bool success);
    // True from coming on screen until the loader's ending has played or the view leaves the screen.
    bool shown() const { return m_shown; }

    PelkoLoader *loader() const { return m_loader; }
    QLabel *titleLabel() const { return m_title; }
    QLabel *textLabel() const { return m_text; }
    // The texts' opacity now, and whether they take clicks.
    double textOpacity() const;
    bool textsTakeClicks() const;

Q_SIGNALS:
    void shownChanged(bool shown);

protected:
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    void setShown(bool shown);
    // Starts the texts' fade toward what `appeared` and `finished` ask for.
    void fadeTexts();
    void applyTextOpacity();

    PelkoLoader *m_loader;
    QWidget *m_texts;
    QLabel *m_title = nullptr;
    QLabel *m_text = nullptr;
    QGraphicsOpacityEffect *m_textsOpacity;
    bool m_appeared = false;
    bool m_shown = false;
    // The fade: from, to, and when it began (monotonic seconds).
    double m_fadeFrom = 0;
    double m_fadeTo = 0;
    double m_fadeStart = 0;
    std::unique_ptr<AnimationTimeline> m_fade;
};

} // namespace pelko
