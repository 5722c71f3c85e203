/*
 * Builds the page shown before a recording: a microphone glyph fed by an input preview, a card of
 * four settings, and either the start button or a sign-in view. The settings store is the one
 * source of truth: controls write to it, its change signal leads to refreshFromSettings(), and
 * that sets the controls again. The preview runs while the pane is visible and the application
 * active, and stops when either ends. Widths are computed in relayout() from the scroll area's
 * viewport, not by the layouts. Recorder, account and preview may each be null.
 */
#include "ui/recording/recording_setup_pane.h"

#include "account/account_store.h"
#include "audio/audio_input_preview.h"
#include "core/bilingual_text.h"
#include "core/settings.h"
#include "model/meeting_project.h"
#include "model/summary_language_source.h"
#include "recording/recording_controller.h"
#include "ui/account/sign_in_required_view.h"
#include "ui/kit/app_font.h"
#include "ui/kit/appearance.h"
#include "ui/kit/button_styles.h"
#include "ui/kit/elastic_switch.h"
#include "ui/kit/menu_picker_views.h"
#include "ui/kit/status_badge.h"
#include "ui/kit/symbol_icon.h"
#include "ui/kit/text_label.h"
#include "ui/kit/theme_colors.h"
#include "ui/onboarding/first_visit_tip.h"
#include "ui/recording/audio_input_microphone_glyph.h"
#include "ui/recording/recording_setup_rules.h"

#include <QGraphicsOpacityEffect>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QFontMetricsF>
#include <QKeySequence>
#include <QLabel>
#include <QPainter>
#include <QScrollArea>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace pelko {
namespace recording_setup_pane_detail {

// The controls of rows 3 and 4 while live translation is off.
constexpr qreal kDimmedOpacity = 0.48;

// The glyph's brand-tinted disc.
class GlyphCircle : public QWidget
{
public:
    explicit GlyphCircle(QWidget *parent) : QWidget(parent) { setFixedSize(84, 84); }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        // Read at each paint, so a repaint is enough to follow a new theme. Colours put into a
        // palette, as for the row titles, have to be set again.
        painter.setBrush(themeBrandColor().withOpacity(0.12).color());
        painter.drawEllipse(QRectF(rect()));
    }
};

// The card of the four rows.
class SettingsCard : public QWidget
{
public:
    explicit SettingsCard(QWidget *parent) : QWidget(parent) {}

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        QColor edge = primaryTextColor().color();
        edge.setAlphaF(0.055f);
        painter.setPen(QPen(edge, 1));
        painter.setBrush(themePanelFill().color());
        // A pen of width 1 is centred on its path, so the half-unit inset keeps the whole edge
        // inside the widget: on a card 400 wide the path runs from 0.5 to 399.5 and the stroke
        // covers 0 to 400.
        painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 16, 16);
    }
};

// The hairline between two rows, stopping 12 short of each end.
class Divider : public QWidget
{
public:
    explicit Divider(QWidget *parent) : QWidget(parent) { setFixedHeight(1); }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter(this).fillRect(rect().adjusted(12, 0, -12, 0), hairlineColor().color());
    }
};

// A settings row: the label on the leading side, the control in a column of fixed width on the trailing side.
QWidget *labeledRow(const QString &label, QWidget *content, QWidget *parent)
{
    auto *row = new QWidget(parent);
    row->setMinimumHeight(48);
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(6, 0, 6, 0);
    layout->setSpacing(12);
    auto *title = new TextLabel(label, row);
    applyAppFont(title, 13.5, FontWeight::medium);
    QPalette palette = title->palette();
    palette.setColor(QPalette::WindowText, secondaryTextColor().color());
    title->setPalette(palette);
    layout->addWidget(title);
    layout->addStretch(1);
    // setDimmed() finds the control by this name and the title as the row's direct label. Without
    // the name a row that is off would keep its control at full strength.
    content->setObjectName(u"rowControl"_s);
    layout->addWidget(content, 0, Qt::AlignRight | Qt::AlignVCenter);
    return row;
}

// The start button's label: the microphone, the title and the shortcut, in white, centred.
class StartLabel : public QWidget
{
public:
    // The hint is only the shortcut's text in the platform's notation; nothing in this class binds
    // the key.
    explicit StartLabel(QWidget *parent)
        : QWidget(parent)
        , m_title(bilingualText(u"开始录音"_s, u"Start Recording"))
        , m_hint(QKeySequence(Qt::CTRL | Qt::Key_R).toString(QKeySequence::NativeText))
    {
        // The label lies within the button, so mouse events have to pass through it for a press to
        // reach the button.
        setAttribute(Qt::WA_TransparentForMouseEvents);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        const QFont titleFont = appFont(16, FontWeight::semibold);
        const QFont hintFont = appFont(12, FontWeight::medium);
        const qreal symbol = 16;
        const qreal titleWidth = QFontMetricsF(titleFont).horizontalAdvance(m_title);
        const qreal hintWidth = QFontMetricsF(hintFont).horizontalAdvance(m_hint);
        // The group is measured first so that it can be centred as a whole. With a title 64 wide
        // and a hint 36 wide the total is 16 + 10 + 64 + 10 + 4 + 36 = 140; in a button 400 wide
        // the symbol starts at 130, the title at 156 and the hint at 234. The steps of x below
        // must add up to the same gaps.
        const qreal total = symbol + 10 + titleWidth + 10 + 4 + hintWidth;
        qreal x = (width() - total) / 2;
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        paintSymbol(painter, QRectF(x, (height() - symbol) / 2, symbol, symbol), u"mic.fill"_s, Qt::white);
        x += symbol + 10;
        painter.setPen(Qt::white);
        painter.setFont(titleFont);
        // The rectangle is one unit wider than the measured text, which leaves room for rounding;
        // drawText() clips to its rectangle.
        painter.drawText(QRectF(x, 0, titleWidth + 1, height()), Qt::AlignLeft | Qt::AlignVCenter, m_title);
        x += titleWidth + 10 + 4;
        painter.setPen(QColor::fromRgbF(1, 1, 1, 0.78f));
        painter.setFont(hintFont);
        painter.drawText(QRectF(x, 0, hintWidth + 1, height()), Qt::AlignLeft | Qt::AlignVCenter, m_hint);
    }

private:
    QString m_title;
    QString m_hint;
};

// The brand-filled start button.
class StartButtonStyle : public PlainBounceStyle
{
public:
    std::optional<qreal> height() const override { return 50; }
    void paintBackground(QPainter &painter, const QRectF &rect, const ButtonState &) const override
    {
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(themeBrandColor().color());
        painter.drawRoundedRect(rect, 12, 12);
    }
};

// The control column: `control` at its own width against the trailing edge, 36 high.
QWidget *trailing(QWidget *control, QWidget *parent)
{
    // Only the height is fixed here. relayout() sets the width later, and the stretch takes
    // whatever the control leaves free.
    auto *column = new QWidget(parent);
    column->setFixedHeight(36);
    auto *layout = new QHBoxLayout(column);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(7);
    layout->addStretch(1);
    layout->addWidget(control, 0, Qt::AlignVCenter);
    return column;
}

// A row that is off: its title in the disabled text colour, which still reads at 3:1 (faded with the row to 48 % it
// fell to under 2:1), and its control faded.
void setDimmed(QWidget *row, bool dimmed)
{
    // Only direct children are searched, so a label inside the control cannot be taken for the
    // row's title.
    if (auto *title = row->findChild<QLabel *>(QString(), Qt::FindDirectChildrenOnly)) {
        QPalette palette = title->palette();
        // Setting the role without a colour group writes it for all groups, so the title keeps
        // this colour when the row is disabled below.
        palette.setColor(QPalette::WindowText, (dimmed ? disabledTextColor() : secondaryTextColor()).color());
        title->setPalette(palette);
    }
    QWidget *control = row->findChild<QWidget *>(u"rowControl"_s, Qt::FindDirectChildrenOnly);
    if (control) {
        auto *effect = qobject_cast<QGraphicsOpacityEffect *>(control->graphicsEffect());
        // The effect is made on the first call and belongs to the control from then on; later
        // calls only change it.
        if (!effect) {
            effect = new QGraphicsOpacityEffect(control);
            control->setGraphicsEffect(effect);
        }
        effect->setOpacity(dimmed ? kDimmedOpacity : 1.0);
        // Off when not dimmed: at full opacity Qt paints the control straight through the effect, and the pickers'
        // own effects inside it then fail to paint.
        effect->setEnabled(dimmed);
    }
    // Fading alone would leave the control usable; disabling the row also disables everything
    // inside it.
    row->setEnabled(!dimmed);
}

// Pairs of the code that gets stored and the name that is shown, in the order the rules give them.
// The list depends on the recording language, so it has to be made again when that changes.
QList<QPair<QString, QString>> targetOptions(SpeechLanguage recording)
{
    QList<QPair<QString, QString>> options;
    for (const TranslationLanguage &language : recording_setup::translationTargetOptions(recording))
        options.append({language.code(), language.nativeName()});
    return options;
}

} // namespace recording_setup_pane_detail


RecordingSetupPane::RecordingSetupPane(RecordingController *recorder, AccountStore *account,
                                       AudioInputPreview *preview, Settings &settings, QWidget *parent)
    : QWidget(parent)
    , m_recorder(recorder)
    , m_account(account)
    , m_preview(preview)
    , m_settings(settings)
    , m_scroll(new QScrollArea(this))
    , m_content(new QWidget)
    , m_glyphCircle(new recording_setup_pane_detail::GlyphCircle(this))
    , m_glyph(new AudioInputMicrophoneGlyph(m_glyphCircle))
    , m_title(new TextLabel(bilingualText(u"准备录音"_s, u"Ready to Record"), this))
    // The audio stays on the computer; the desktop has no Mac in it.
    , m_subtitle(new TextLabel(bilingualText(u"音频只存在这台电脑上 · 结束后自动总结"_s,
                                             u"Audio stays on this computer · Summary when you stop"),
                               this))
    , m_card(new recording_setup_pane_detail::SettingsCard(this))
    , m_language(new BrandTextMenuPicker(recording_setup::recordingLanguageOptions(), m_card))
    , m_translate(new ElasticSwitch(QString(), m_card))
    , m_target(new BrandTextMenuPicker({}, m_card))
    , m_summary(new BrandTextMenuPicker(recording_setup::summaryLanguageOptions(), m_card))
    , m_start(new StyledButton(std::make_unique<recording_setup_pane_detail::StartButtonStyle>(), QString(), this))
    , m_signIn(new SignInRequiredView(
          bilingualText(u"登录后才能录音。录音会保存在你的账户里。"_s,
                        u"Sign in to record. Your recordings belong to your account."),
          account, this))
    , m_error(new TextLabel(this))
{
    // The glyph fills its disc exactly; this size and the fixed size of GlyphCircle have to stay
    // equal.
    m_glyph->setGeometry(0, 0, 84, 84);
    applyAppFont(m_title, 30, FontWeight::semibold);
    m_title->setAlignment(Qt::AlignCenter);
    applyAppFont(m_subtitle, 16, FontWeight::regular);
    m_subtitle->setAlignment(Qt::AlignCenter);
    m_subtitle->setWordWrap(true);
    QPalette quiet = m_subtitle->palette();
    quiet.setColor(QPalette::WindowText, secondaryTextColor().color());
    m_subtitle->setPalette(quiet);

    buildRows(m_card);

    m_start->setContent(new recording_setup_pane_detail::StartLabel(m_start));
    // The title is painted by StartLabel and the button's own text is empty, so a screen reader
    // needs the name given here.
    m_start->setAccessibleName(bilingualText(u"开始录音"_s, u"Start Recording"));
    m_start->setAccessibleDescription(bilingualText(u"快捷键 Ctrl-R"_s, u"Keyboard shortcut Ctrl-R"));
    new FirstVisitTipModifier(m_start, FirstVisitTipID::record,
                              bilingualText(u"选好语言，点这里开始录音；也可以打开实时翻译。"_s,
                                            u"Pick a language, then tap here to start. You can turn on live "
                                            u"translation too."),
                              false, Qt::AlignHCenter);
    // The pane only passes the click on; it does not start the recorder itself.
    connect(m_start, &QAbstractButton::clicked, this, &RecordingSetupPane::startRequested);

    m_error->setWordWrap(true);
    m_error->setAlignment(Qt::AlignCenter);
    // Messages are shown literally. With the label's default format, text that looks like markup
    // would be rendered as rich text.
    m_error->setTextFormat(Qt::PlainText);
    applyAppFont(m_error, 12, FontWeight::regular);

    auto *frame = new QVBoxLayout(this);
    frame->setContentsMargins(0, 0, 0, 0);
    frame->addWidget(m_scroll);
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setWidgetResizable(true);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The column lies on the page's background.
    m_scroll->viewport()->setAutoFillBackground(false);
    m_content->setAutoFillBackground(false);
    // Resizes of the content are watched in eventFilter(), which computes the fixed widths again.
    m_content->installEventFilter(this);
    // The header parts, card, button, sign-in view and error were created as children of the pane;
    // adding them to this column moves them into m_content, so they scroll with it.
    auto *column = new QVBoxLayout(m_content);
    column->setContentsMargins(24, 0, 24, 0);
    // The page gives the pane its width; a narrow one clips the content rather than widening the page. A low one
    // scrolls it.
    column->setSizeConstraint(QLayout::SetNoConstraint);
    column->setSpacing(20);
    // This stretch and the one at the end share the spare height, which keeps the group near the
    // middle of a tall pane.
    column->addStretch(1);
    column->addSpacing(12);
    auto *header = new QVBoxLayout;
    header->setSpacing(13);
    header->addWidget(m_glyphCircle, 0, Qt::AlignHCenter);
    header->addWidget(m_title, 0, Qt::AlignHCenter);
    header->addWidget(m_subtitle, 0, Qt::AlignHCenter);
    column->addLayout(header);
    column->addWidget(m_card, 0, Qt::AlignHCenter);
    column->addWidget(m_start, 0, Qt::AlignHCenter);
    column->addWidget(m_signIn, 0, Qt::AlignHCenter);
    column->addWidget(m_error, 0, Qt::AlignHCenter);
    column->addSpacing(18);
    column->addStretch(1);
    // m_content was created without a parent; the scroll area takes ownership of it here.
    m_scroll->setWidget(m_content);
    // Needed a second time: QScrollArea::setWidget() turns the background fill on for the widget
    // it is given.
    m_content->setAutoFillBackground(false);

    // The targets on offer depend on the recording language, so when that language changes the
    // stored target is brought in line before the controls are read from the settings. Other keys
    // need only the refresh.
    connect(&m_settings, &Settings::valueChanged, this, [this](const QString &key) {
        if (key == SpeechLanguage::kDefaultsKey)
            recording_setup::normalizeTarget(m_settings, projectLanguage());
        refreshFromSettings();
    });
    if (account)
        connect(account, &AccountStore::userChanged, this, &RecordingSetupPane::refreshStartArea);
    if (recorder)
        connect(recorder, &RecordingController::errorMessageChanged, this, &RecordingSetupPane::refreshError);
    if (preview) {
        connect(preview, &AudioInputPreview::levelsChanged, this, &RecordingSetupPane::refreshGlyph);
        connect(preview, &AudioInputPreview::isActiveChanged, this, &RecordingSetupPane::refreshGlyph);
    }
    connect(qGuiApp, &QGuiApplication::applicationStateChanged, this, &RecordingSetupPane::applicationStateChanged);
    repaintOnColorChange(this);
    // The row titles' colours are set, not read at paint time: a new look sets them again.
    connect(&Appearance::shared(), &Appearance::colorsChanged, this, &RecordingSetupPane::refreshFromSettings);

    // The signals above report only later changes, so each part is brought to its present state
    // once here. relayout() gives usable widths before the first resize arrives.
    refreshFromSettings();
    refreshStartArea();
    refreshError();
    refreshGlyph();
    relayout();
}

RecordingSetupPane::~RecordingSetupPane() = default;

// Makes the four rows and connects each control to its setting. The handlers only write to the
// settings and touch no other control; dependent rows follow through the settings' change signal.
// It needs the pickers and the switch to exist already.
void RecordingSetupPane::buildRows(QWidget *card)
{
    auto *rows = new QVBoxLayout(card);
    rows->setContentsMargins(16, 10, 16, 10);
    rows->setSpacing(0);

    m_language->setAccessibleName(bilingualText(u"录音语言"_s, u"Recording Language"));
    connect(m_language, &MenuPickerBase::selectionWritten, this,
            [this](const QString &tag) { m_settings.setString(SpeechLanguage::kDefaultsKey, tag); });
    m_translate->setCheckable(true);
    m_translate->setAccessibleName(bilingualText(u"实时翻译"_s, u"Live Translation"));
    // toggled() is emitted for a change made by code as well as by a click, which is why
    // refreshFromSettings() blocks the switch's signals while setting it.
    connect(m_translate, &QAbstractButton::toggled, this, [this](bool on) {
        m_settings.setBool(QLatin1StringView(recording_setup::kTranslateBeforeStartKey), on);
    });
    connect(m_target, &MenuPickerBase::selectionWritten, this,
            [this](const QString &code) { m_settings.setString(TranslationLanguage::kDefaultsKey, code); });
    connect(m_summary, &MenuPickerBase::selectionWritten, this, [this](const QString &tag) {
        // Only while live translation is on does the row stand for the stored choice.
        if (recording_setup::storedChoices(m_settings).translate)
            m_settings.setString(SummaryLanguageSource::kDefaultsKey, tag);
    });

    // Titles and controls are paired by position, so this list and the titles below must keep the
    // same order. relayout() also uses the list to set the width of the columns.
    m_controls = {recording_setup_pane_detail::trailing(m_language, card),
                  recording_setup_pane_detail::trailing(m_translate, card),
                  recording_setup_pane_detail::trailing(m_target, card),
                  recording_setup_pane_detail::trailing(m_summary, card)};
    const QString titles[] = {bilingualText(u"录音语言"_s, u"Recording Language"),
                              bilingualText(u"实时翻译"_s, u"Live Translation"),
                              bilingualText(u"翻译成"_s, u"Translate To"),
                              bilingualText(u"总结语言"_s, u"Summary Language")};
    // Each control is read by the title of its row; a picker's choice is its value.
    m_target->setAccessibleName(titles[2]);
    m_summary->setAccessibleName(titles[3]);
    QList<QWidget *> made;
    // A divider goes before each row but the first, so four rows get three.
    for (int i = 0; i < 4; ++i) {
        if (i > 0)
            rows->addWidget(new recording_setup_pane_detail::Divider(card));
        made.append(recording_setup_pane_detail::labeledRow(titles[i], m_controls.at(i), card));
        rows->addWidget(made.last());
    }
    // Counted from zero, these are the third and fourth rows, the two that refreshFromSettings()
    // dims while live translation is off.
    m_targetRow = made.at(2);
    m_summaryRow = made.at(3);
}

// The open project's language, or none when there is no recorder or it has no project. Callers
// hand it to the setup rules together with the settings.
std::optional<QString> RecordingSetupPane::projectLanguage() const
{
    if (m_recorder && m_recorder->project())
        return m_recorder->project()->speechLanguageRaw();
    return std::nullopt;
}

// Sets the controls from the stored choices. It can be called at any time and repeatedly: on a
// settings change, on a new colour scheme and on each show.
void RecordingSetupPane::refreshFromSettings()
{
    const recording_setup::StoredChoices choices = recording_setup::storedChoices(m_settings);
    const SpeechLanguage recording = recording_setup::currentRecordingLanguage(projectLanguage(), choices.language);
    // The picker shows the stored language, while the list of targets below is made for the
    // language in force, for which an open project's language is also considered.
    m_language->setSelection(choices.language);
    {
        // Without the blocker setChecked() would emit toggled(), and the handler would write the
        // value just read back into the settings during the refresh.
        const QSignalBlocker blocker(m_translate);
        m_translate->setChecked(choices.translate);
    }
    // The list is replaced before the selection is set, so the stored target is applied to the
    // choices that fit the present recording language.
    m_target->setOptions(recording_setup_pane_detail::targetOptions(recording));
    m_target->setSelection(choices.target);
    // The switch's state goes in as well, because with live translation off the row does not stand
    // for the stored source.
    m_summary->setSelection(recording_setup::summaryRowSelection(choices.translate, choices.summarySource));
    recording_setup_pane_detail::setDimmed(m_targetRow, !choices.translate);
    recording_setup_pane_detail::setDimmed(m_summaryRow, !choices.translate);
}

// The start button and the sign-in view share one place in the column and exactly one is switched
// on. Without an account store the user counts as signed out.
void RecordingSetupPane::refreshStartArea()
{
    const bool signedIn = m_account && m_account->isSignedIn();
    m_start->setVisible(signedIn);
    m_signIn->setVisible(!signedIn);
}

// The row takes part in the column only while the recorder holds a message. No recorder counts as
// no message.
void RecordingSetupPane::refreshError()
{
    const std::optional<QString> message = m_recorder ? m_recorder->errorMessage() : std::nullopt;
    m_error->setText(message.value_or(QString()));
    QPalette palette = m_error->palette();
    palette.setColor(QPalette::WindowText, systemRedColor().color());
    m_error->setPalette(palette);
    m_error->setVisible(message.has_value());
}

// Runs on each new set of levels and when the preview starts or stops. Without a preview the glyph
// keeps its initial look.
void RecordingSetupPane::refreshGlyph()
{
    if (!m_preview)
        return;
    m_glyph->setLevel(AudioInputMicrophoneGlyph::latestLevel(m_preview->levels()));
    m_glyph->setActive(m_preview->isActive());
}

// Computes the fixed widths from the viewport, called once at construction and then on each resize
// of the content. The control column is derived from the content width, so that has to be computed
// first.
void RecordingSetupPane::relayout()
{
    // The width the column is given: the pane's, less a scroll bar while it shows.
    const int width = m_scroll->viewport()->width();
    m_contentWidth = recording_setup::contentWidth(width);
    m_controlWidth = recording_setup::controlAreaWidth(m_contentWidth);
    // Fractions are cut off rather than rounded, so the fixed widths never exceed the computed
    // one: 371.6 becomes 371.
    const int content = int(m_contentWidth);
    m_card->setFixedWidth(content);
    m_start->setFixedWidth(content);
    m_signIn->setFixedWidth(content);
    // Wrapping labels get the width they may use, or a centring layout squeezes them to one word a line.
    m_subtitle->setFixedWidth(std::min(480, std::max(width - 48, 0)));
    m_error->setFixedWidth(content);
    // The columns get an exact width so that the controls line up from row to row. The pickers
    // below get only an upper limit, so a short choice stays narrow at the trailing edge.
    for (QWidget *control : std::as_const(m_controls))
        control->setFixedWidth(int(m_controlWidth));
    // A long menu title gives way before the column does.
    for (QWidget *picker : {static_cast<QWidget *>(m_language), static_cast<QWidget *>(m_target),
                            static_cast<QWidget *>(m_summary)})
        picker->setMaximumWidth(int(m_controlWidth));
}

// Picks the device by the stored choice from the list read at the last show, so showEvent() has to
// fill m_devices before it calls this.
void RecordingSetupPane::startPreview()
{
    if (m_preview)
        m_preview->start(
            recording_setup::previewDevice(m_devices, recording_setup::storedChoices(m_settings).inputDevice));
}

// Stops the preview when the application is no longer active and resumes it on return. Nothing is
// done for a pane that is not visible, since hideEvent() has stopped its preview already.
void RecordingSetupPane::applicationStateChanged(Qt::ApplicationState state)
{
    if (!m_preview || !isVisible())
        return;
    if (state != Qt::ApplicationActive) {
        m_preview->stop();
        return;
    }
    // The preview resumes only if no recording is under way, no project is open and none is just
    // being started. Without a recorder the first two hold, and an unset m_starting counts as not
    // starting.
    const bool idle = !m_recorder
        || (m_recorder->phase() == RecordingController::Phase::idle && !m_recorder->project());
    if (idle && !(m_starting && m_starting()))
        startPreview();
}

// The stored choices are normalised first, so that the controls show the corrected values. The
// devices are read afresh on each show, which picks up one plugged in while the pane was hidden,
// and the preview comes last because it needs that list.
void RecordingSetupPane::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    recording_setup::normalizeOnShow(m_settings, projectLanguage());
    refreshFromSettings();
    refreshStartArea();
    // A device source that has been set replaces the system's list.
    m_devices = m_deviceSource ? m_deviceSource() : AudioInputDevice::available();
    startPreview();
}

void RecordingSetupPane::hideEvent(QHideEvent *event)
{
    QWidget::hideEvent(event);
    if (m_preview)
        m_preview->stop();
}

bool RecordingSetupPane::eventFilter(QObject *watched, QEvent *event)
{
    // The viewport has its new width once the column is resized to it.
    if (watched == m_content && event->type() == QEvent::Resize)
        relayout();
    // The event is only observed, not consumed, so m_content still handles its own resize.
    return QWidget::eventFilter(watched, event);
}

} // namespace pelko
