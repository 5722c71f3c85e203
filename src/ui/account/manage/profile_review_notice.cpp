/*
 * Decides whether a profile review needs a notice, picks its wording and shows it.
 * profileReviewNotice turns the field, the review and the stored key into content or nothing, and
 * setContent puts such content into the widget. A closed rejection is recognised by exact text, so
 * the stored key has to come from reviewDismissKey too. The widget knows nothing of keys: its
 * close button is only given the callback.
 */
#include "ui/account/manage/profile_review_notice.h"

#include "core/bilingual_text.h"
#include "core/escaped_text.h"
#include "ui/account/account_text.h"
#include "ui/kit/sheet_icon_button.h"
#include "ui/kit/status_badge.h"
#include "ui/kit/theme_colors.h"
#include "ui/kit/tinted_symbol.h"

#include <QHBoxLayout>
#include <array>
#include <utility>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace pelko {

namespace profile_review_notice_detail {

// Escaping the quotes keeps a quote inside the text from looking like its end, and escaping the
// backslashes keeps the text's own ones apart from the added ones. The text a"b becomes "a\"b".
QString quoted(const QString &text)
{
    return u'"' + escapedText(text, {{u'"', u"\\\""}, {u'\\', u"\\\\"}}) + u'"';
}

} // namespace profile_review_notice_detail

// The result is compared with a key kept from earlier launches, so a change to a label, a space or
// the order here makes closed rejections show again. Field name, status rejected and no message
// give name|ProfileReview(status: "rejected", message: nil).
QString reviewDismissKey(const QString &field, const ProfileReview &review)
{
    using profile_review_notice_detail::quoted;
    // A missing message and an empty one stay different: nil against Optional("").
    const QString message = review.message ? u"Optional("_s + quoted(*review.message) + u")"_s : u"nil"_s;
    return field + u"|ProfileReview(status: "_s + quoted(review.status) + u", message: "_s + message + u")"_s;
}

std::optional<ProfileReviewNoticeContent> profileReviewNotice(const QString &field,
                                                              const std::optional<ProfileReview> &review,
                                                              const QString &dismissedKey)
{
    if (!review)
        return std::nullopt;
    const bool pending = review->status == u"pending"_s;
    const bool rejected = review->status == u"rejected"_s;
    if (!pending && !rejected)
        return std::nullopt;
    // Only a rejection can be closed; a pending review ignores the key. The field is part of the
    // key, so the same review under another field shows again.
    if (rejected && reviewDismissKey(field, *review) == dismissedKey)
        return std::nullopt;
    // Chinese and English of the pending title, pending text, rejected title and rejected text, by field.
    struct Wording {
        QString field;
        std::array<std::pair<QString, QString>, 4> texts;
    };
    // Both languages are kept in the table, which is built once; the language is chosen on each
    // call, in the text lambda below.
    static const std::array<Wording, 3> wordings{{
        {u"avatar"_s,
         {{{u"头像正在审核"_s, u"Photo under review"_s},
           {u"新头像通过审核后才会显示，在此之前不能再次修改。"_s,
            u"Your new photo will appear once approved. You can’t change it again until then."_s},
           {u"头像审核未通过"_s, u"Photo not approved"_s},
           {u"你上次上传的头像没有通过审核，仍显示原来的头像。请换一张照片后重新上传。"_s,
            u"The photo you uploaded wasn’t approved, so your previous photo is still shown. Please choose another "
            u"photo."_s}}}},
        {u"name"_s,
         {{{u"昵称正在审核"_s, u"Name under review"_s},
           {u"新昵称通过审核后才会显示，在此之前不能再次修改。"_s,
            u"Your new name will appear once approved. You can’t change it again until then."_s},
           {u"昵称审核未通过"_s, u"Name not approved"_s},
           {u"你上次修改的昵称没有通过审核，仍显示原来的昵称。请换一个昵称后重新提交。"_s,
            u"The name you entered wasn’t approved, so your previous name is still shown. Please choose another "
            u"name."_s}}}},
        {QString(),
         {{{u"资料正在审核"_s, u"Changes under review"_s},
           {u"你修改的头像或昵称通过审核后才会显示，在此之前不能再次修改。"_s,
            u"Your new photo or name will appear once approved. You can’t change it again until then."_s},
           {u"审核未通过"_s, u"Changes not approved"_s},
           {u"你上次修改的头像或昵称没有通过审核，请修改后重新提交。"_s,
            u"Your last photo or name change wasn’t approved. Please change it and submit again."_s}}}},
    }};
    // Any other field has the neutral wording, the last row.
    const Wording *wording = &wordings.back();
    // The neutral row has to stay last for the default above to hold. Its empty field is never
    // matched here, so an empty or unknown field simply keeps that default.
    for (const Wording &candidate : wordings)
        if (!candidate.field.isEmpty() && candidate.field == field)
            wording = &candidate;
    // Pairs 0 and 1 are the pending title and text, 2 and 3 the rejected ones. A rejection
    // therefore takes its title from 2 and its text from 2 + 1.
    const std::size_t first = rejected ? 2 : 0;
    const auto text = [wording](std::size_t index) {
        return bilingualText(wording->texts[index].first, wording->texts[index].second);
    };
    ProfileReviewNoticeContent content;
    content.rejected = rejected;
    content.title = text(first);
    content.text = text(first + 1);
    return content;
}

ProfileReviewNotice::ProfileReviewNotice(std::function<void()> close, QWidget *parent)
    : QWidget(parent)
    , m_pending(new TintedSymbol(u"clock.fill"_s, systemOrangeColor(), kSymbolSize, this))
    , m_rejected(new TintedSymbol(u"exclamationmark.circle.fill"_s, systemRedColor(), kSymbolSize, this))
    , m_title(new AccountText({}, {14.5, FontWeight::semibold}, [] { return primaryTextColor(); }, this))
    , m_text(new AccountText({}, {13, FontWeight::regular}, &accountSecondaryColor, this))
    , m_close(new SheetIconButton(u"xmark"_s, bilingualText(u"关闭"_s, u"Close"_s), std::move(close), this, kCloseSize))
{
    setObjectName(u"ProfileReviewNotice"_s);
    m_close->setToolTip(m_close->accessibleName());
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 6, 0, 6);
    row->setSpacing(14);
    auto *symbols = new QWidget(this);
    // Wider than the symbols (30 against 20) and fixed, so the texts start at the same place
    // whichever symbol shows.
    symbols->setFixedWidth(30);
    auto *symbolColumn = new QVBoxLayout(symbols);
    symbolColumn->setContentsMargins(0, 0, 0, 0);
    symbolColumn->addWidget(m_pending, 0, Qt::AlignHCenter | Qt::AlignTop);
    symbolColumn->addWidget(m_rejected, 0, Qt::AlignHCenter | Qt::AlignTop);
    symbolColumn->addStretch(1);
    row->addWidget(symbols, 0, Qt::AlignTop);
    auto *texts = new QVBoxLayout;
    texts->setSpacing(3);
    texts->addWidget(m_title);
    texts->addWidget(m_text);
    row->addLayout(texts, 1);
    row->addWidget(m_close, 0, Qt::AlignVCenter);
    // Until the first setContent the widget stands as a pending notice with empty texts, which
    // matches symbolName's answer without content.
    m_rejected->hide();
    m_close->hide();
}

QString ProfileReviewNotice::symbolName() const
{
    return m_content && m_content->rejected ? m_rejected->symbolName() : m_pending->symbolName();
}

void ProfileReviewNotice::setContent(const ProfileReviewNoticeContent &content)
{
    m_content = content;
    m_title->setText(content.title);
    m_text->setText(content.text);
    // Both symbols exist all the time and exactly one is left unhidden; the close button goes with
    // the rejected one.
    m_pending->setVisible(!content.rejected);
    m_rejected->setVisible(content.rejected);
    m_close->setVisible(content.rejected);
}

} // namespace pelko
