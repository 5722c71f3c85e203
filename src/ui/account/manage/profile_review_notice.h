#pragma once
// The notice over the personal information of the manage page while the server reviews a changed photo or name,
// or after it refused one. The wording follows the field the user changed last ("avatar", "name", anything else
// neutral); a pending review shows in orange without a close button, a rejected one in red with one. Closing a
// rejected notice stores its key, so the same rejection stays closed across launches and a different one shows.
#include "account/profile_review.h"

#include <QString>
#include <QWidget>
#include <functional>
#include <optional>

namespace pelko {

class AccountText;
class StyledButton;
class TintedSymbol;

// The user defaults keys of the field changed last and of the closed rejection.
inline const QString kProfileReviewLastFieldKey = QStringLiteral("profileReview.lastField");
inline const QString kProfileReviewDismissedKey = QStringLiteral("profileReview.dismissed");

// The field, "|", then the review written as `ProfileReview(status: "…", message: Optional("…"))` or
// `message: nil)`, with a backslash before every double quote and backslash inside the quoted texts. Other
// characters, control characters included, are written as they are.
QString reviewDismissKey(const QString &field, const ProfileReview &review);

struct ProfileReviewNoticeContent {
    bool rejected = false;
    QString title;
    QString text;
    bool operator==(const ProfileReviewNoticeContent &) const = default;
};

// What the notice shows for `review`, in the in-app language: nothing without a review, for a status other than
// "pending" and "rejected", and for a rejection whose key is `dismissedKey`. The review's message is never shown.
std::optional<ProfileReviewNoticeContent> profileReviewNotice(const QString &field,
                                                              const std::optional<ProfileReview> &review,
                                                              const QString &dismissedKey);

class ProfileReviewNotice : public QWidget
{
    Q_OBJECT
public:
    static constexpr qreal kSymbolSize = 20;
    static constexpr int kCloseSize = 24;

    // `close` runs when a rejected notice's close button is clicked.
    ProfileReviewNotice(std::function<void()> close, QWidget *parent = nullptr);

    const std::optional<ProfileReviewNoticeContent> &content() const { return m_content; }
    void setContent(const ProfileReviewNoticeContent &content);

    AccountText *titleLabel() const { return m_title; }
    AccountText *textLabel() const { return m_text; }
    StyledButton *closeButton() const { return m_close; }
    QString symbolName() const;

private:
    std::optional<ProfileReviewNoticeContent> m_content;
    TintedSymbol *m_pending;
    TintedSymbol *m_rejected;
    AccountText *m_title;
    AccountText *m_text;
    StyledButton *m_close;
};

} // namespace pelko
