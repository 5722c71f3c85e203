#pragma once
// The loading view of the application: the logo loader with an optional title and text under it, centred. While
// the work runs the loader turns; once it is finished the loader gives way to its ending, a tick for success or a
// cross for failure, and when the ending has played the view lets go of `shown` (the hosts keep their loading
// content up until then, so the ending is seen). Showing the view sets `shown`, hiding it clears it. The ending and
// the fade after it run on the Clock.
#include "core/clock.h"

#include <QString>
#include <QWidget>
#include <memory>
#include <optional>

class QLabel;
class QVariantAnimation;

namespace pelko {

class PelkoLoader;

class PelkoLoadingView : public QWidget
{
    Q_OBJECT
public:
    static constexpr qreal kLoaderSize = 112;
    // How long the tick or the cross is on show before the view fades.
    static constexpr int kEndingMs = 700;
    static constexpr int kFadeMs = 250;

    PelkoLoadingView(const std::optional<QString> &title, const std::optional<QString> &text,
                     QWidget *parent = nullptr);
    ~PelkoLoadingView() override;

    bool isFinished() const { return m_finished; }
    bool isSuccess() const { return m_success; }
    // Turning `finished` on plays the ending of `success`; the ending already playing keeps its form.
    void setFinished(bool finished, bool success);
    bool isShown() const { return m_shown; }
    // Which ending plays or played; none while the loader runs.
    std::optional<bool> endingShown() const { return m_ending; }
    PelkoLoader *loader() const { return m_loader; }
    QLabel *textLabel() const { return m_text; }

Q_SIGNALS:
    void shownChanged(bool shown);

protected:
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    void setShown(bool shown);
    void startEnding();

    PelkoLoader *m_loader;
    QWidget *m_mark;
    QLabel *m_title = nullptr;
    QLabel *m_text = nullptr;
    QVariantAnimation *m_fade;
    bool m_finished = false;
    bool m_success = false;
    bool m_shown = false;
    std::optional<bool> m_ending;
    std::unique_ptr<ScheduledCall> m_step;
};

} // namespace pelko
