#pragma once
// The capsule that names where a card or question came from (a recording, at a moment or in a chapter) and opens
// that recording when clicked. It keeps nothing: the title is looked up again at every label, so a title that
// becomes known later replaces the placeholder.
#include "review/review_set.h"
#include "ui/kit/styled_button.h"

#include <QHash>
#include <QPointer>
#include <optional>

namespace pelko {

class ReviewUI;

class ReviewSourceChip : public StyledButton
{
    Q_OBJECT
public:
    // Titles and chapters are cut to this many characters.
    static constexpr qsizetype kTitleLimit = 28;

    // `onBrand`: the chip stands on a brand-coloured surface. Without `ui` it names the recording generically and
    // opens nothing.
    ReviewSourceChip(ReviewUI *ui, const ReviewSource &source, const std::optional<QString> &chapter, bool onBrand,
                     QWidget *parent = nullptr);

    // "<title> · 01:05" for a moment, "<title> · <chapter>" for a chapter without one, else the title.
    static QString label(const QHash<QString, QString> &titles, const ReviewSource &source,
                         const std::optional<QString> &chapter);
    const ReviewSource &source() const { return m_source; }

private:
    void refresh();

    QPointer<ReviewUI> m_ui;
    ReviewSource m_source;
    std::optional<QString> m_chapter;
};

} // namespace pelko
