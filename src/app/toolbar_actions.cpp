/*
 * Shows the recorder's state on a single pill button and leads a click to the recording workspace.
 * Nothing here keeps a copy of the recording state: each signal from the recorder, a language
 * change or a new prominence runs refresh(), which reads the recorder again and rebuilds style,
 * label and tooltip from it. While a recording starts or runs, a ClockLabel is the button's
 * content; in the other phases the button's own symbol and text take its place. The router and
 * recorder are held by reference, so both must outlive the widget.
 */
#include "app/toolbar_actions.h"

#include "app/app_router.h"
#include "app/toolbar_recorder.h"
#include "core/bilingual_text.h"
#include "core/date_formatters.h"
#include "core/notification_hub.h"
#include "ui/kit/button_styles.h"
#include "ui/kit/pulsing_dot.h"

#include <QHBoxLayout>
#include <QPainter>
#include <cmath>

using namespace Qt::StringLiterals;

namespace pelko {

namespace toolbar_actions_detail {

// The running recording's label: a white breathing dot, then the clock in the pill's own label colour.
class ClockLabel : public QWidget
{
public:
    static constexpr int kSpacing = 6;

    explicit ClockLabel(QWidget *parent = nullptr)
        : QWidget(parent)
        , m_dot(new PulsingDot(AdaptiveColor::fixed(Qt::white), this))
    {
        setObjectName(u"clockLabel"_s);
    }

    QString text() const { return m_text; }
    void setText(const QString &text)
    {
        // refresh() passes the clock on every tick, so an unchanged text must not cost a new
        // layout and repaint.
        if (text == m_text)
            return;
        m_text = text;
        updateGeometry();
        update();
    }

    QSize sizeHint() const override
    {
        // Measured with the same font that paintEvent draws with, and rounded up so that a
        // fraction of a pixel never clips the last digit.
        const QFontMetricsF metrics(labelFont());
        return QSize(int(std::ceil(PulsingDot::kDiameter + kSpacing + metrics.horizontalAdvance(m_text))),
                     int(std::ceil(metrics.height())));
    }

protected:
    void resizeEvent(QResizeEvent *) override
    {
        const int side = int(PulsingDot::kDiameter);
        m_dot->setGeometry(0, (height() - side) / 2, side, side);
    }

    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setFont(labelFont());
        // The colour is asked for at each paint because it depends on the button's state. Under
        // another parent, or when the style names no colour, the palette's text colour serves.
        auto *button = qobject_cast<StyledButton *>(parentWidget());
        const std::optional<QColor> color =
            button ? button->buttonStyle().foreground(button->buttonState()) : std::nullopt;
        painter.setPen(color.value_or(palette().color(QPalette::WindowText)));
        const QRectF textRect(PulsingDot::kDiameter + kSpacing, 0, width() - PulsingDot::kDiameter - kSpacing,
                              height());
        painter.drawText(textRect, Qt::AlignLeft | Qt::AlignVCenter, m_text);
    }

private:
    QFont labelFont() const
    {
        auto *button = qobject_cast<StyledButton *>(parentWidget());
        QFont font = button ? button->labelFont() : this->font();
        // Digits of one width, so the pill does not twitch every second.
        font.setStyleHint(QFont::TypeWriter, QFont::PreferDefault);
        return font;
    }

    PulsingDot *m_dot;
    QString m_text;
};

} // namespace toolbar_actions_detail

ToolbarActions::ToolbarActions(AppRouter &router, ToolbarRecorder &recorder, bool prominent, bool iconOnly,
                               QWidget *parent)
    : QWidget(parent)
    , m_router(router)
    , m_recorder(recorder)
    , m_prominent(prominent)
    , m_iconOnly(iconOnly)
{
    setObjectName(u"ToolbarActions"_s);
    // refresh() casts this style to ToolbarPillStyle without a check, so the button must carry one
    // from the start.
    m_record = new StyledButton(std::make_unique<PressDownToolbarPillStyle>());
    m_record->setObjectName(u"recordButton"_s);
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_record);
    connect(m_record, &QAbstractButton::clicked, this, &ToolbarActions::tapRecord);
    // The record pill shows the recording clock.
    for (auto signal : {&ToolbarRecorder::changed, &ToolbarRecorder::clockChanged})
        connect(&m_recorder, signal, this, &ToolbarActions::refresh);
    connect(&NotificationHub::shared(), &NotificationHub::posted, this, [this](const QString &name) {
        if (name == QLatin1StringView(kLanguageChangedNotification))
            refresh();
    });
    refresh();
}

void ToolbarActions::setProminent(bool prominent)
{
    if (prominent == m_prominent)
        return;
    m_prominent = prominent;
    refresh();
}

QString ToolbarActions::recordLabelText() const
{
    // ClockLabel has no Q_OBJECT, so qobject_cast cannot find it. While it is the content the
    // button's own text is empty, and the clock has to come from the label.
    if (auto *clock = dynamic_cast<toolbar_actions_detail::ClockLabel *>(m_record->content()))
        return clock->text();
    return m_record->text();
}

void ToolbarActions::tapRecord()
{
    // A paused recording counts as active and is kept. Otherwise the reset comes before the
    // navigation, so that the workspace does not open on the previous recording.
    if (!m_recorder.isActive())
        m_recorder.reset();
    m_router.navigate(Route::workspace());
}

void ToolbarActions::refresh()
{
    using Phase = ToolbarRecorder::Phase;
    using Kind = ToolbarPillStyle::Kind;
    const Phase phase = m_recorder.phase();
    const bool active = m_recorder.isActive();
    // Time carried over counts too: an offset of 60 and 5 elapsed give the clock of 65.
    const QString clock = clockText(m_recorder.timerOffset() + m_recorder.elapsed());

    // Paused wins over prominence: a prominent pill turns neutral while paused and primary again
    // afterwards.
    const Kind kind = phase == Phase::paused ? Kind::neutral : m_prominent ? Kind::primary : Kind::secondary;
    // The circle has room for a symbol only, so an active recording widens even the icon-only form
    // to show its clock.
    const bool circle = m_iconOnly && !active;
    const auto &style = static_cast<const ToolbarPillStyle &>(m_record->buttonStyle());
    // A style is replaced only when kind or shape differs, since this runs on every clock tick.
    if (style.kind() != kind || style.circle() != circle)
        m_record->setButtonStyle(std::make_unique<PressDownToolbarPillStyle>(kind, circle));

    if (phase == Phase::starting || phase == Phase::recording) {
        auto *label = dynamic_cast<toolbar_actions_detail::ClockLabel *>(m_record->content());
        // Built on the first refresh of a recording and reused for later ticks. The button's
        // symbol and text are emptied so that they do not show beside it.
        if (!label) {
            label = new toolbar_actions_detail::ClockLabel;
            m_record->setSymbolName(QString());
            m_record->setText(QString());
            m_record->setContent(label);
        }
        label->setText(clock);
        m_record->setToolTip(appLocalized(u"正在录音，点击回到录音工作台"_s));
    } else {
        if (QWidget *content = m_record->content()) {
            // It goes later; until then it must not draw over the new label.
            content->hide();
            m_record->setContent(nullptr);
        }
        // Stopping and finished take the other branch and look like idle, with the microphone.
        if (phase == Phase::paused) {
            m_record->setSymbolName(u"pause.fill"_s);
            m_record->setText(appLocalized(CatalogueKey(u"已暂停 %@"_s, {clock})));
            m_record->setToolTip(appLocalized(u"录音已暂停，点击回到录音工作台"_s));
        } else {
            m_record->setSymbolName(u"mic.fill"_s);
            m_record->setText(m_iconOnly ? QString() : appLocalized(u"录音"_s));
            m_record->setToolTip(appLocalized(u"开始新的录音"_s));
        }
    }
    m_record->updateGeometry();
    updateGeometry();
}

} // namespace pelko
