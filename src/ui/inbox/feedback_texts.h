#pragma once
// The kinds of feedback, the screens a report can name and the texts the feedback form words from its state: the
// length hints under the title and the description and the line that explains a failed send.
#include "account/account_error.h"

#include <QList>
#include <QString>
#include <QUrl>
#include <array>
#include <optional>

namespace pelko {

enum class FeedbackCategory : quint8 { feature, bug, usability, performance, other };

namespace feedback_category {
inline constexpr std::array<FeedbackCategory, 5> allCases{FeedbackCategory::feature, FeedbackCategory::bug,
                                                          FeedbackCategory::usability, FeedbackCategory::performance,
                                                          FeedbackCategory::other};
} // namespace feedback_category

QString toRaw(FeedbackCategory category);
std::optional<FeedbackCategory> feedbackCategoryFromRaw(const QString &raw);
QString feedbackCategoryTitle(FeedbackCategory category);
// The symbol name of the category's tile.
QString feedbackCategoryIcon(FeedbackCategory category);
// Ideas and problems get the large tiles of the first row.
bool hasLargeTile(FeedbackCategory category);

// The screens a report can be about, in the in-app language of the moment; the first is the default.
QStringList feedbackScreenTitles();

// A length as the reader counts it: grapheme clusters of the text without white space and line breaks at its ends.
qsizetype feedbackLength(const QString &text);

struct FeedbackLengthHint {
    QString text;
    bool red = false;
    bool operator==(const FeedbackLengthHint &) const = default;
};
// Nothing when `count` lies within min...max. Too short is red only once Send has been pressed; too long always.
std::optional<FeedbackLengthHint> feedbackLengthHint(qsizetype count, qsizetype min, qsizetype max, bool triedSend);

// The error line for a failed send. `error` is empty for a failure that is no AccountError (which reads as a
// network problem); the disabled-account text names the appeal page on `apiBase`'s host.
QString feedbackSendErrorText(const std::optional<AccountError> &error, const QUrl &apiBase);

// The add menu's first item and its dialog's title: a file dialog opened in the Pictures folder.
QString feedbackPicturesFolderTitle();

} // namespace pelko
