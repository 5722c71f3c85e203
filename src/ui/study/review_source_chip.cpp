/*
 * Keeps a chip's text and click in step with the review area. The constructor sets what never
 * changes for a source, then calls refresh(), which runs again on each titlesChanged and passes
 * the current titles to the static label(). label() needs no chip, and it picks the title first,
 * then a moment or chapter to go with it.
 */
#include "ui/study/review_source_chip.h"

#include "core/bilingual_text.h"
#include "core/date_formatters.h"
#include "core/space_trim.h"
#include "ui/kit/theme_colors.h"
#include "ui/review/review_capsule_style.h"
#include "ui/review/review_ui.h"

#include <memory>

using namespace Qt::StringLiterals;

namespace pelko {

ReviewSourceChip::ReviewSourceChip(ReviewUI *ui, const ReviewSource &source, const std::optional<QString> &chapter,
                                   bool onBrand, QWidget *parent)
    : StyledButton(std::make_unique<ReviewCapsuleStyle>(
                       TextStyle{11.5, FontWeight::semibold}, 9, 24,
                       onBrand ? themeOnBrandColor() : themeBrandColor(),
                       onBrand ? AdaptiveColor::fixed(Qt::white).withOpacity(0.14) : themeBrandColor().withOpacity(0.14)),
                   QString(), parent),
      m_ui(ui), m_source(source), m_chapter(chapter)
{
    // Tests whether a moment is present, not its value, so a moment at 0 ms still counts as one.
    setSymbolName(source.atMs ? u"waveform"_s : u"doc.text"_s);
    setToolTip(bilingualText(u"打开录音"_s, u"Opens the recording"_s));
    setAccessibleDescription(toolTip());
    refresh();
    if (m_ui)
        connect(m_ui, &ReviewUI::titlesChanged, this, &ReviewSourceChip::refresh);
    // The pointer is tested again at click time because the ReviewUI may be destroyed before the
    // chip.
    connect(this, &QAbstractButton::clicked, this, [this] {
        if (m_ui)
            m_ui->openSource(m_source.recordingID, m_source.atMs, m_chapter);
    });
}

QString ReviewSourceChip::label(const QHash<QString, QString> &titles, const ReviewSource &source,
                                const std::optional<QString> &chapter)
{
    auto found = titles.constFind(source.recordingID);
    // The review area keys its titles by upper-case UUID text; servers may write the id in lower case.
    if (found == titles.cend())
        found = titles.constFind(source.recordingID.toUpper());
    const QString title
        = found != titles.cend() ? found->left(kTitleLimit) : bilingualText(u"录音"_s, u"Recording"_s);
    // A moment wins over a chapter: 65000 ms becomes 65.0 s and the chapter is ignored.
    if (source.atMs)
        return title + u" · "_s + clockText(*source.atMs / 1000.0);
    // Trimmed before it is cut, so leading spaces don't use up the limit; a chapter of spaces
    // alone counts as none.
    const QString trimmed = chapter ? trimmedOfSpaces(*chapter) : QString();
    if (!trimmed.isEmpty())
        return title + u" · "_s + trimmed.left(kTitleLimit);
    return title;
}

void ReviewSourceChip::refresh()
{
    setText(label(m_ui ? m_ui->titles() : QHash<QString, QString>(), m_source, m_chapter));
    // The new text may need another width, so the layout has to ask for the size again.
    updateGeometry();
}

} // namespace pelko
