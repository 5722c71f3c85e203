/*
 * Holds the wording of the feedback form and the small rules that choose it, without any state of
 * its own. A category maps to a raw string, a title and a symbol, and feedbackCategoryFromRaw
 * turns the raw string back. The form measures its fields with feedbackLength and passes the
 * result to feedbackLengthHint for the line below each field. When a send fails,
 * feedbackSendErrorText picks the explanation by the kind of error.
 */
#include "ui/inbox/feedback_texts.h"

#include "core/bilingual_text.h"
#include "core/grapheme_text.h"
#include "core/maker_contact.h"

using namespace Qt::StringLiterals;

namespace pelko {

// These strings are stored in drafts and sent in the report, so they must not follow the language
// or a change of wording. A draft with an unknown string falls back to the form's default
// category.
QString toRaw(FeedbackCategory category)
{
    switch (category) {
    case FeedbackCategory::feature: return u"feature"_s;
    case FeedbackCategory::bug: return u"bug"_s;
    case FeedbackCategory::usability: return u"usability"_s;
    case FeedbackCategory::performance: return u"performance"_s;
    case FeedbackCategory::other: return u"other"_s;
    }
    // Reached only with a value outside the enum. The switch has no default, so a compiler can
    // warn when a new category lacks its case.
    return {};
}

// Searches allCases by way of toRaw, so the two directions cannot drift apart. A category left out
// of allCases would not be found here. The match is exact: "bug" gives the category, "Bug" gives
// nothing.
std::optional<FeedbackCategory> feedbackCategoryFromRaw(const QString &raw)
{
    for (FeedbackCategory category : feedback_category::allCases) {
        if (toRaw(category) == raw)
            return category;
    }
    return std::nullopt;
}

QString feedbackCategoryTitle(FeedbackCategory category)
{
    switch (category) {
    case FeedbackCategory::feature: return bilingualText(u"新功能建议"_s, u"Feature Idea"_s);
    case FeedbackCategory::bug: return bilingualText(u"问题 / Bug"_s, u"Problem / Bug"_s);
    case FeedbackCategory::usability: return bilingualText(u"使用体验"_s, u"Ease of Use"_s);
    case FeedbackCategory::performance: return bilingualText(u"速度 / 稳定性"_s, u"Speed / Stability"_s);
    case FeedbackCategory::other: return bilingualText(u"其他"_s, u"Other"_s);
    }
    return {};
}

QString feedbackCategoryIcon(FeedbackCategory category)
{
    switch (category) {
    case FeedbackCategory::feature: return u"lightbulb"_s;
    case FeedbackCategory::bug: return u"ladybug"_s;
    case FeedbackCategory::usability: return u"hand.tap"_s;
    case FeedbackCategory::performance: return u"speedometer"_s;
    case FeedbackCategory::other: return u"ellipsis.bubble"_s;
    }
    return {};
}

bool hasLargeTile(FeedbackCategory category)
{
    return category == FeedbackCategory::feature || category == FeedbackCategory::bug;
}

// The chosen title itself is what the form stores and sends, not an index. The list must not be
// empty, as the form takes its first entry without a check.
QStringList feedbackScreenTitles()
{
    return {
        bilingualText(u"整体 / 不确定"_s, u"General / Not sure"_s),
        bilingualText(u"主页（录音列表）"_s, u"Home (Recordings)"_s),
        bilingualText(u"准备录音"_s, u"Ready to Record"_s),
        bilingualText(u"录音中 · 转录"_s, u"Recording · Transcript"_s),
        bilingualText(u"录音中 · 笔记"_s, u"Recording · Notes"_s),
        bilingualText(u"录音中 · AI Chat"_s, u"Recording · AI Chat"_s),
        bilingualText(u"录音详情 · 总结"_s, u"Recording Details · Summary"_s),
        bilingualText(u"录音详情 · 转录"_s, u"Recording Details · Transcript"_s),
        bilingualText(u"录音详情 · 笔记"_s, u"Recording Details · Notes"_s),
        bilingualText(u"录音详情 · AI Chat"_s, u"Recording Details · AI Chat"_s),
        bilingualText(u"上传文件 / 粘贴文字"_s, u"Upload / Paste"_s),
        // The section's own name in every language.
        u"Events"_s,
        bilingualText(u"搜索"_s, u"Search"_s),
        bilingualText(u"设置"_s, u"Settings"_s),
        bilingualText(u"账户 / 登录"_s, u"Account / Sign In"_s),
        bilingualText(u"回收站"_s, u"Bin"_s),
        bilingualText(u"其他页面"_s, u"Other screen"_s),
    };
}

// Trims like the report does for title and description, so the count fits what is sent: two
// letters with spaces around them count as 2.
qsizetype feedbackLength(const QString &text)
{
    return graphemeCount(text.trimmed());
}

std::optional<FeedbackLengthHint> feedbackLengthHint(qsizetype count, qsizetype min, qsizetype max, bool triedSend)
{
    // With min 4 and count 1 the hint names 4 as the least and 3 as missing. At count 4 this
    // branch is passed over, as both bounds are allowed lengths.
    if (count < min) {
        const QString least = QString::number(min);
        const QString missing = QString::number(min - count);
        return FeedbackLengthHint{bilingualText(u"至少 "_s + least + u" 个字，还差 "_s + missing + u" 个"_s,
                                                LocalizedText(u"At least %@ characters — %@ more"_s, {least, missing})),
                                  triedSend};
    }
    if (count <= max)
        return std::nullopt;
    // With max 50 and count 53 the hint names 50 as the most and 3 as too many.
    const QString most = QString::number(max);
    const QString excess = QString::number(count - max);
    return FeedbackLengthHint{bilingualText(u"最多 "_s + most + u" 个字，多了 "_s + excess + u" 个"_s,
                                            LocalizedText(u"Up to %@ characters — %@ too many"_s, {most, excess})),
                              true};
}

QString feedbackSendErrorText(const std::optional<AccountError> &error, const QUrl &apiBase)
{
    // A failure without an AccountError is treated as serverUnavailable and so ends in the default
    // text.
    const AccountError::Case kind = error ? error->kind() : AccountError::serverUnavailable;
    switch (kind) {
    case AccountError::rateLimited:
        return bilingualText(u"今天的反馈次数用完了（每天 5 条），明天再发吧。内容还在，没有丢。"_s,
                             u"You’ve hit today’s limit (5 a day). Your draft is still here — try again tomorrow."_s);
    case AccountError::unauthorized:
        return bilingualText(u"登录已过期，请重新登录后再发送。内容还在，没有丢。"_s,
                             u"Your session expired. Sign in again, then send — your draft is still here."_s);
    case AccountError::accountBanned: {
        // Only the host of the base address is used; its scheme, port and path do not show in the
        // text.
        const QString appeal = apiBase.host() + u"/appeal"_s;
        const QString support = supportEmailAddress();
        return bilingualText(u"这个账户已停用。请访问 "_s + appeal + u" 提交申诉；如有疑问，请联系 "_s + support + u"。"_s,
                             LocalizedText(u"This account has been disabled. Visit %@ to submit an appeal, or "
                                           u"contact %@ with questions."_s,
                                           {appeal, support}));
    }
    // Every kind without a case above lands here, so a new kind of error still gets a text that
    // invites another try.
    default:
        return bilingualText(u"没有发送成功（网络或服务器问题）。内容还在，可以点「重新发送」。"_s,
                             u"Couldn’t send (network or server problem). Your draft is still here — tap Try Again."_s);
    }
}

QString feedbackPicturesFolderTitle()
{
    return bilingualText(u"从“图片”文件夹选择…"_s, u"Choose from Pictures…"_s);
}

} // namespace pelko
