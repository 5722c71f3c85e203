#include "ui/detail/summary_content_view.h"

#include "core/bilingual_text.h"
#include "model/clock_text.h"
#include "ui/detail/detail_scroll_column.h"
#include "ui/detail/detail_label.h"
#include "ui/kit/app_font.h"
#include "ui/kit/theme_colors.h"
#include "ui/kit/tinted_symbol.h"
#include "ui/transcript/page_search_match.h"

#include <QFontMetricsF>
#include <QHash>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace pelko {

namespace summary_content_view_detail {

AnchoredText *anchored(const QString &anchor, const QString &text, qreal size,
                       FontWeight weight = FontWeight::regular)
{
    auto *label = new AnchoredText(anchor, text, size);
    if (weight != FontWeight::regular)
        applyAppFont(label, size, weight);
    return label;
}

// The bullets of the lists. A bullet is a symbol and keeps 3:1 against the page, which the faint tertiary text
// colour does not reach; the quietest colour that does is the one of text that is off.
const AdaptiveColor &bulletColor()
{
    return disabledTextColor();
}

// A detail of a section: smaller and quieter than a key point, its bullet 8 points before the text.
QWidget *detailRow(const QString &anchor, const QString &text)
{
    auto *row = new QWidget;
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(8);
    layout->addWidget(detailLabel(u"•"_s, 15, FontWeight::regular, bulletColor().color()), 0, Qt::AlignTop);
    AnchoredText *label = anchored(anchor, text, 15);
    label->setExtraLineSpacing(4);
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, primaryTextColor().withOpacity(0.85).color());
    label->setPalette(palette);
    layout->addWidget(label);
    layout->addStretch(1);
    return row;
}

QFrame *divider()
{
    auto *line = new QFrame;
    line->setObjectName(u"timelineDivider"_s);
    line->setFixedHeight(1);
    line->setAutoFillBackground(true);
    QPalette palette = line->palette();
    palette.setColor(QPalette::Window, hairlineColor().color());
    line->setPalette(palette);
    return line;
}

// A timeline entry: clickable over its whole rectangle, jumping to the entry's start.
class JumpRow : public QWidget
{
public:
    explicit JumpRow(std::function<void()> action) : m_action(std::move(action)) { setCursor(Qt::PointingHandCursor); }

protected:
    void mouseReleaseEvent(QMouseEvent *event) override
    {
        if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()) && m_action)
            m_action();
    }

private:
    std::function<void()> m_action;
};

} // namespace summary_content_view_detail

qint64 transcriptLineId(const QList<TranscriptSegment> &segments, qint64 position)
{
    if (position < 0 || position >= segments.size())
        return position;
    return segments.at(position).id;
}

TimeChip::TimeChip(const QString &label, std::function<void()> action, QWidget *parent)
    : QAbstractButton(parent)
{
    setText(label);
    setObjectName(u"TimeChip"_s);
    setCursor(Qt::PointingHandCursor);
    setToolTip(appLocalized(CatalogueKey(u"跳转到转录 %@"_s, {label})));
    applyAppFont(this, 12, FontWeight::regular);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    connect(this, &QAbstractButton::clicked, this, [action = std::move(action)] {
        if (action)
            action();
    });
}

QSize TimeChip::sizeHint() const
{
    const QFontMetrics metrics(font());
    return {metrics.horizontalAdvance(text()) + 14, metrics.height() + 4};
}

void TimeChip::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QColor brand = themeBrandColor().color();
    QColor fill = brand;
    fill.setAlphaF(m_hovering ? 0.14 : 0.07);
    QPainterPath shape;
    shape.addRoundedRect(QRectF(rect()), 5, 5);
    painter.fillPath(shape, fill);
    painter.setPen(brand);
    painter.drawText(rect(), Qt::AlignCenter, text());
}

void TimeChip::enterEvent(QEnterEvent *event)
{
    m_hovering = true;
    update();
    QAbstractButton::enterEvent(event);
}

void TimeChip::leaveEvent(QEvent *event)
{
    m_hovering = false;
    update();
    QAbstractButton::leaveEvent(event);
}

SummaryContentView::SummaryContentView(const MeetingSummary &summary, const QList<TranscriptSegment> &segments,
                                       SummaryStyle style, std::function<void(qint64)> onJump, QWidget *parent)
    : QWidget(parent)
    , m_segments(segments)
    , m_onJump(std::move(onJump))
{
    namespace d = summary_content_view_detail;
    setObjectName(u"SummaryContentView"_s);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(34);

    AnchoredText *overview = d::anchored(u"s-overview"_s, summary.overview, 16);
    overview->setExtraLineSpacing(6);
    addBlock(appLocalized(u"概览"_s), overview);

    auto *sections = new QWidget;
    auto *sectionsLayout = new QVBoxLayout(sections);
    sectionsLayout->setContentsMargins(0, 0, 0, 0);
    sectionsLayout->setSpacing(30);
    for (qsizetype i = 0; i < summary.sections.size(); ++i) {
        const TopicSection &section = summary.sections.at(i);
        const QString base = u"s-sec"_s + QString::number(i);
        auto *column = new QVBoxLayout;
        column->setSpacing(12);
        AnchoredText *title = d::anchored(base, section.title, 19, FontWeight::semibold);
        title->setTextInteractionFlags(Qt::NoTextInteraction);
        column->addWidget(title);
        auto *keyPoints = new QVBoxLayout;
        keyPoints->setSpacing(10);
        for (qsizetype j = 0; j < section.keyPoints.size(); ++j) {
            const KeyPoint &point = section.keyPoints.at(j);
            QList<qint64> sources;
            if (point.source)
                sources << *point.source;
            QWidget *row = sourcedRow(base + u"-kp"_s + QString::number(j), point.text, sources, u"•"_s);
            if (auto *text = row->findChild<AnchoredText *>())
                text->setExtraLineSpacing(5);
            keyPoints->addWidget(row);
        }
        if (keyPoints->count() > 0)
            column->addLayout(keyPoints);
        else
            delete keyPoints;
        auto *details = new QVBoxLayout;
        details->setSpacing(6);
        // A shown detail stands for every group item with its text (the list merges repeats), so it answers to
        // the anchors of all of them and a match on any lands on it.
        QHash<QString, QStringList> anchorsOfText;
        const QList<QString> labels = summaryGroupLabels();
        const QStringList *groups[] = {&section.explanations, &section.examples, &section.data, &section.viewpoints};
        for (qsizetype g = 0; g < 4; ++g) {
            for (qsizetype j = 0; j < groups[g]->size(); ++j)
                anchorsOfText[groups[g]->at(j).trimmed()].append(summaryItemAnchor(i, labels.at(g), j));
        }
        for (const QString &detail : section.allPoints()) {
            const QStringList anchors = anchorsOfText.value(detail);
            QWidget *row = d::detailRow(anchors.value(0), detail);
            row->findChild<AnchoredText *>()->setAliases(anchors.mid(1));
            details->addWidget(row);
        }
        if (details->count() > 0)
            column->addLayout(details);
        else
            delete details;
        sectionsLayout->addLayout(column);
    }
    layout->addWidget(sections);

    if (!summary.timeline.isEmpty()) {
        auto *rows = new QWidget;
        auto *rowsLayout = new QVBoxLayout(rows);
        rowsLayout->setContentsMargins(0, 0, 0, 0);
        rowsLayout->setSpacing(0);
        const QString lastId = summary.timeline.constLast().id();
        for (qsizetype i = 0; i < summary.timeline.size(); ++i) {
            const TimelineEntry &entry = summary.timeline.at(i);
            auto *row = new d::JumpRow([this, target = entry.startSegment] {
                if (m_onJump)
                    m_onJump(target);
            });
            row->setObjectName(u"timelineRow"_s);
            row->setToolTip(appLocalized(u"跳转到转录"_s));
            auto *line = new QHBoxLayout(row);
            line->setContentsMargins(0, 10, 0, 10);
            line->setSpacing(16);
            QLabel *time = detailLabel(entry.rangeLabel(), 14, FontWeight::regular, themeBrandColor().color());
            time->setFixedWidth(160);
            line->addWidget(time, 0, Qt::AlignTop);
            AnchoredText *title = d::anchored(u"s-tl"_s + QString::number(i), entry.title, 15);
            title->setTextInteractionFlags(Qt::NoTextInteraction);
            line->addWidget(title, 1);
            rowsLayout->addWidget(row);
            if (entry.id() != lastId)
                rowsLayout->addWidget(d::divider());
        }
        addBlock(appLocalized(u"时间节点"_s), rows);
    }

    auto *conclusion = new QWidget;
    auto *conclusionLayout = new QHBoxLayout(conclusion);
    conclusionLayout->setContentsMargins(0, 0, 0, 0);
    conclusionLayout->setSpacing(11);
    auto *bar = new QFrame;
    bar->setFixedWidth(3);
    bar->setAutoFillBackground(true);
    QPalette barPalette = bar->palette();
    barPalette.setColor(QPalette::Window, themeBrandColor().color());
    bar->setPalette(barPalette);
    conclusionLayout->addWidget(bar);
    AnchoredText *conclusionText = d::anchored(u"s-conclusion"_s, summary.conclusion, 16);
    conclusionText->setExtraLineSpacing(6);
    conclusionLayout->addWidget(conclusionText, 1);
    addBlock(appLocalized(u"核心结论"_s), conclusion);

    if (style == SummaryStyle::minutes || !summary.decisions.isEmpty() || !summary.actionItems.isEmpty()) {
        auto *rows = new QWidget;
        auto *rowsLayout = new QVBoxLayout(rows);
        rowsLayout->setContentsMargins(0, 0, 0, 0);
        rowsLayout->setSpacing(14);
        if (summary.decisions.isEmpty() && summary.actionItems.isEmpty()) {
            QLabel *empty = detailLabel(appLocalized(u"原文中没有明确的决策或行动事项。"_s), 14, FontWeight::regular,
                                     secondaryTextColor().color());
            empty->setObjectName(u"noDecisions"_s);
            rowsLayout->addWidget(empty);
        }
        for (qsizetype i = 0; i < summary.decisions.size(); ++i)
            rowsLayout->addWidget(sourcedRow(u"s-dec"_s + QString::number(i), summary.decisions.at(i).text,
                                             summary.decisions.at(i).sources, u"•"_s));
        for (qsizetype i = 0; i < summary.actionItems.size(); ++i) {
            const ActionItem &item = summary.actionItems.at(i);
            auto *stack = new QWidget;
            auto *stackLayout = new QVBoxLayout(stack);
            stackLayout->setContentsMargins(0, 0, 0, 0);
            stackLayout->setSpacing(3);
            stackLayout->addWidget(sourcedRow(u"s-act"_s + QString::number(i), item.task, item.sources, QString()));
            QStringList meta;
            if (item.owner)
                meta << appLocalized(CatalogueKey(u"负责人：%@"_s, {*item.owner}));
            if (item.deadline)
                meta << appLocalized(CatalogueKey(u"截止：%@"_s, {*item.deadline}));
            if (!meta.isEmpty()) {
                QLabel *line = detailLabel(meta.join(u"    "_s), 13, FontWeight::regular, secondaryTextColor().color());
                line->setContentsMargins(22, 0, 0, 0);
                stackLayout->addWidget(line);
            }
            rowsLayout->addWidget(stack);
        }
        addBlock(appLocalized(u"决策与行动事项"_s), rows);
    }
}

std::optional<QString> SummaryContentView::sourceLabel(const QList<TranscriptSegment> &segments, qint64 n)
{
    if (n < 0 || n >= segments.size())
        return std::nullopt;
    const TranscriptSegment &segment = segments.at(n);
    if (segment.start)
        return model::clockText(*segment.start);
    if (segment.page)
        return u"p."_s + QString::number(*segment.page);
    return std::nullopt;
}

void SummaryContentView::addBlock(const QString &heading, QWidget *content)
{
    m_headings << heading;
    auto *block = new QWidget;
    block->setObjectName(u"block"_s);
    auto *layout = new QVBoxLayout(block);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(14);
    layout->addWidget(detailLabel(heading, 21, FontWeight::semibold,
                                                          primaryTextColor().color()));
    layout->addWidget(content);
    static_cast<QVBoxLayout *>(this->layout())->addWidget(block);
}

QWidget *SummaryContentView::sourcedRow(const QString &anchor, const QString &text, const QList<qint64> &sources,
                                        const QString &bullet)
{
    namespace d = summary_content_view_detail;
    auto *row = new QWidget;
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(10);
    if (bullet.isEmpty()) {
        // The action items' box: a 13-point square in the secondary colour, centred on the first line's capitals
        // as a symbol stands on the text's baseline.
        const QFontMetricsF metrics(appFont(16, FontWeight::regular));
        auto *box = new TintedSymbol(u"square"_s, secondaryTextColor(), 13);
        auto *column = new QVBoxLayout;
        column->setContentsMargins(0, std::max(0, qRound(metrics.ascent() - metrics.capHeight() / 2 - 6.5)), 0, 0);
        column->addWidget(box);
        column->addStretch(1);
        layout->addLayout(column);
    } else {
        layout->addWidget(detailLabel(bullet, 16, FontWeight::regular, d::bulletColor().color()), 0, Qt::AlignTop);
    }
    // The chip follows the text; the stretch after them keeps a short item at the leading edge.
    layout->addWidget(d::anchored(anchor, text, 16));
    if (!sources.isEmpty()) {
        const qint64 first = sources.constFirst();
        if (const std::optional<QString> label = sourceLabel(first)) {
            layout->addWidget(new TimeChip(*label, [this, first] {
                if (m_onJump)
                    m_onJump(first);
            }), 0, Qt::AlignTop);
        }
    }
    layout->addStretch(1);
    return row;
}

} // namespace pelko
