/*
 * Shows where a finished recording's summary stands as a row of symbol, message and buttons. Each
 * change signal from the project runs rebuild(), which derives the state afresh, returns early if
 * the row would look the same, and otherwise replaces the row's whole content and announces the
 * new message. Buttons either restart the coordinator or emit a signal, so the row itself does no
 * navigation. Project, coordinator and library are held as guarded pointers and may disappear
 * while the row lives.
 */
#include "ui/recording/finished_row.h"

#include "core/bilingual_text.h"
#include "library/library_store.h"
#include "model/color_theme.h"
#include "model/meeting_project.h"
#include "processing/processing_coordinator.h"
#include "processing/summary_skip_reason.h"
#include "ui/kit/accessible_notice.h"
#include "ui/kit/app_font.h"
#include "ui/kit/appearance.h"
#include "ui/kit/button_styles.h"
#include "ui/kit/dynamic_color.h"
#include "ui/kit/status_badge.h"
#include "ui/kit/text_label.h"
#include "ui/kit/theme_store.h"
#include "ui/onboarding/pelko_loader.h"
#include "ui/kit/tinted_symbol.h"
#include "ui/kit/discard_widget.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>

using namespace Qt::StringLiterals;

namespace pelko {
FinishedRow::FinishedRow(MeetingProject *project, ProcessingCoordinator *coordinator, LibraryStore *context,
                         QWidget *parent)
    : QWidget(parent), m_project(project), m_coordinator(coordinator), m_context(context), m_row(new QHBoxLayout(this))
{
    m_row->setContentsMargins(20, 10, 20, 10);
    m_row->setSpacing(10);
    // Without a project nothing is connected and rebuild() returns at once, so the row stays
    // empty, message() is empty and state() keeps its initial value.
    if (project)
        connect(project, &StoredRecord::changed, this, &FinishedRow::rebuild);
    repaintOnColorChange(this);
    rebuild();
}

// Reads the label itself, so rebuild() compares new text with what is on screen. The label is null
// until the first build.
QString FinishedRow::message() const
{
    return m_message ? m_message->text() : QString();
}

// Appends at the right end of the layout, so the order of calls is the order on screen. The row is
// the button's parent; m_buttons only points to it and is cleared in rebuild().
StyledButton *FinishedRow::addButton(const QString &title, bool primary)
{
    std::unique_ptr<ButtonStyle> style;
    if (primary)
        style = std::make_unique<PrimaryButtonStyle>();
    else
        style = std::make_unique<SecondaryButtonStyle>();
    auto *button = new StyledButton(std::move(style), title, this);
    m_row->addWidget(button);
    m_buttons.append(button);
    return button;
}

void FinishedRow::rebuild()
{
    if (!m_project)
        return;
    using recording_status::FinishedState;
    const FinishedState state = recording_status::finishedState(*m_project);
    // A save that changes nothing the row shows leaves it as it is (the loader keeps turning).
    const QString skip = summary_skip_reason::shown(m_project->summarySkipReason().value_or(QString()));
    const QString failure = recording_status::summaryFailureText(m_project->errorMessage());
    // Only the skipped and failed states have text that can vary; for the other two it stays empty
    // and the state alone decides.
    const QString shownText = state == FinishedState::skipped ? skip
                              : state == FinishedState::failed ? failure
                                                               : QString();
    // m_built is needed because m_state starts as summarizing: without it a first build in that
    // state would return here and leave the row empty. A failed row saved again with the same
    // error also stops here, so it is not announced twice; a different error rebuilds it.
    if (m_built && state == m_state && (shownText.isEmpty() || shownText == message()))
        return;
    m_built = true;
    m_state = state;

    // takeAt() only detaches the layout item, so the widget has to be discarded and the item
    // deleted separately. The old label and buttons are invalid from here on, which is why both
    // members are reset right after.
    while (QLayoutItem *item = m_row->takeAt(0)) {
        discardWidget(item->widget());
        delete item;
    }
    m_buttons.clear();
    m_message = new TextLabel(this);
    // The failure text can contain anything, and as plain text any markup in it is shown
    // literally.
    m_message->setTextFormat(Qt::PlainText);
    m_message->setWordWrap(true);

    // The id is captured by value, so the detail buttons can still emit it if the project object
    // has gone.
    const QUuid id = m_project->id();
    const auto openDetail = [this, id] { Q_EMIT detailRequested(id); };
    switch (state) {
    case FinishedState::failed: {
        m_row->addWidget(new TintedSymbol(u"exclamationmark.circle"_s, systemRedColor(), 16, this));
        m_message->setText(failure);
        // Caps the message at two lines plus 2 pixels: a line spacing of 15 gives 32. The metrics
        // must use the same size and weight as the font applied next, or the cap no longer fits
        // the lines.
        m_message->setMaximumHeight(QFontMetrics(appFont(12, FontWeight::regular)).lineSpacing() * 2 + 2);
        applyAppFont(m_message, 12, FontWeight::regular);
        // The stretch of 1 gives the message the spare width and keeps the buttons at the right
        // edge.
        m_row->addWidget(m_message, 1);
        StyledButton *retry = addButton(appLocalized(u"重试"_s), false);
        connect(retry, &QAbstractButton::clicked, this, [this] {
            // Checked at the click, not when the button is made, since each of the three can be
            // destroyed in between.
            if (m_project && m_coordinator && m_context)
                m_coordinator->start(*m_project, *m_context, false);
        });
        connect(addButton(appLocalized(u"查看详情"_s), false), &QAbstractButton::clicked, this, openDetail);
        break;
    }
    case FinishedState::summarizing: {
        m_row->addWidget(new PelkoLoader(20, this));
        m_message->setText(appLocalized(u"正在生成 AI 总结，需要几分钟。可以先回主页，完成后会出现在列表里。"_s));
        applyAppFont(m_message, 12, FontWeight::regular);
        m_row->addWidget(m_message, 1);
        // Joined signal to signal: the click is passed on as homeRequested without a handler here.
        connect(addButton(appLocalized(u"回到主页"_s), true), &QAbstractButton::clicked, this,
                &FinishedRow::homeRequested);
        break;
    }
    case FinishedState::skipped: {
        m_row->addWidget(new TintedSymbol(u"checkmark.circle"_s, systemGreenColor(), 16, this));
        m_message->setText(skip);
        m_message->setMaximumHeight(QFontMetrics(appFont(12, FontWeight::medium)).lineSpacing() * 2 + 2);
        applyAppFont(m_message, 12, FontWeight::medium);
        m_row->addWidget(m_message, 1);
        connect(addButton(bilingualText(u"打开录音"_s, u"Open Recording"), true), &QAbstractButton::clicked, this,
                openDetail);
        break;
    }
    case FinishedState::summarized: {
        m_row->addWidget(new TintedSymbol(u"checkmark.circle"_s, systemGreenColor(), 16, this));
        m_message->setText(appLocalized(u"AI 总结已生成"_s));
        applyAppFont(m_message, 12, FontWeight::medium);
        m_row->addWidget(m_message, 1);
        connect(addButton(appLocalized(u"查看总结"_s), true), &QAbstractButton::clicked, this, openDetail);
        break;
    }
    }
    // Each step of the summary is said as it comes: it is being made (which takes minutes), made, skipped, failed.
    accessible_notice::tell(this, m_message->text(),
                            state == FinishedState::failed ? accessible_notice::Urgency::alert
                                                           : accessible_notice::Urgency::notification);
}

void FinishedRow::paintEvent(QPaintEvent *)
{
    // The colour is looked up on each paint, so a repaint is enough to pick up another theme.
    const ColorPair pair = ThemeStore::shared().current().tinted(0xEFEFEC, 0x2F2F32);
    QPainter painter(this);
    painter.fillRect(rect(), dynamicColor(pair).withOpacity(0.5).color());
}

} // namespace pelko
