/*
 * Shows a notice about two classes that may be one and passes the user's choice to the editor
 * model. The constructor looks up both titles, builds the message from them and connects one
 * button to keeping both and the other to merging. The titles are read only then, so a later
 * rename does not reach the message. The notice changes no class and does not close itself; it
 * only calls the model.
 */
#include "ui/timetable/timetable_duplicate_notice.h"

#include "core/bilingual_text.h"
#include "ui/kit/appearance.h"
#include "ui/kit/plain_text_label.h"
#include "ui/kit/styled_button.h"
#include "ui/kit/theme_colors.h"
#include "ui/timetable/timetable_editor_widgets.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace pelko {

namespace timetable_duplicate_notice_detail {

// Merge: white text on a brand capsule.
class MergeStyle : public ButtonStyle
{
public:
    std::optional<TextStyle> textStyle() const override { return TextStyle{12.5, FontWeight::semibold}; }
    qreal horizontalPadding() const override { return 14; }
    std::optional<qreal> height() const override { return 28; }
    std::optional<QColor> foreground(const ButtonState &) const override { return QColor(Qt::white); }
    void paintBackground(QPainter &painter, const QRectF &rect, const ButtonState &) const override
    {
        QPainterPath capsule;
        // Half the height as radius makes the ends semicircles: at the height of 28 above, the
        // radius is 14.
        capsule.addRoundedRect(rect, rect.height() / 2, rect.height() / 2);
        painter.fillPath(capsule, themeBrandColor().color());
    }
};

} // namespace timetable_duplicate_notice_detail

QString TimetableDuplicateNotice::messageText(const QString &keptTitle, const QString &droppedTitle)
{
    // The comparison is exact, so titles that differ only in case or a space are both quoted in
    // the longer message.
    if (keptTitle == droppedTitle)
        return bilingualText(u"「"_s + keptTitle + u"」在同一时间出现了两次，可能是同一节课。"_s,
                             LocalizedText(u"“%@” appears twice at the same time. It may be the same class."_s,
                                           {keptTitle}));
    // The kept title comes first in both languages, so the two argument orders have to stay in
    // step.
    return bilingualText(u"「"_s + keptTitle + u"」和「"_s + droppedTitle + u"」是同一门课、同一时间，可能是同一节课识别成了两种。"_s,
                         LocalizedText(u"“%@” and “%@” are the same course at the same time. It may be one class "
                                       u"read two ways."_s,
                                       {keptTitle, droppedTitle}));
}

TimetableDuplicateNotice::TimetableDuplicateNotice(TimetableEditorModel &model,
                                                   const TimetableEditorModel::DuplicatePair &pair, QWidget *parent)
    : TimetablePanel([] { return timetableOrange(0.12); }, 14, parent)
    , m_pair(pair)
{
    namespace detail = timetable_duplicate_notice_detail;
    // A class the model no longer finds gives an empty title instead of a null access. If both are
    // gone, the titles are equal and the first message is used with empty quotes.
    const auto titleOf = [&model](const QUuid &id) {
        const TimetableCourse *course = model.classWithID(id);
        return course ? course->title : QString();
    };
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(12, 12, 12, 12);
    layout->setSpacing(10);
    auto *top = new QHBoxLayout;
    top->setSpacing(8);
    top->addWidget(new TimetableSymbolView(u"square.on.square"_s, 16, 16, [] { return timetableOrange(); }, this), 0,
                   Qt::AlignTop);
    m_message = makePlainTextLabel(messageText(titleOf(pair.keep), titleOf(pair.drop)), 12.5, FontWeight::regular,
                                   primaryTextColor(), this);
    // Together with the stretch of 1 below, this lets a long message fill the width beside the
    // symbol and grow downwards.
    m_message->setWordWrap(true);
    top->addWidget(m_message, 1);
    layout->addLayout(top);

    auto *buttons = new QHBoxLayout;
    buttons->setSpacing(10);
    buttons->addStretch();
    m_keepBoth = makeTimetableTextButton(bilingualText(u"都保留"_s, u"Keep Both"_s), 12.5, FontWeight::medium,
                                         secondaryTextColor(), this);
    // The same height as MergeStyle gives the other button, so the two line up.
    m_keepBoth->setFixedHeight(28);
    // Taken from the button's own hint, so it suits the text of either language: a hint of 60
    // gives at least 84.
    m_keepBoth->setMinimumWidth(m_keepBoth->sizeHint().width() + 24);
    m_merge = new StyledButton(std::make_unique<detail::MergeStyle>(), bilingualText(u"合并成一条"_s, u"Merge"_s), this);
    // The notice does not own the model and may outlive it. The pointer turns null when the model
    // is destroyed, and a click then does nothing.
    QPointer<TimetableEditorModel> editor(&model);
    connect(m_keepBoth, &QAbstractButton::clicked, this, [editor, pair] {
        if (editor)
            editor->keepBoth(pair);
    });
    // The pair is captured by value, because the constructor's reference may be gone by the time
    // of the click. It holds ids, so the model has to look the classes up again.
    connect(m_merge, &QAbstractButton::clicked, this, [editor, pair] {
        if (editor)
            editor->mergeDuplicate(pair);
    });
    buttons->addWidget(m_keepBoth);
    buttons->addWidget(m_merge);
    layout->addLayout(buttons);
}

} // namespace pelko
