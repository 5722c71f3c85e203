/*
 * Builds the terms of use as a legal document in the in-app language and hands it to the host that
 * shows it. The constructor passes the document() function, which puts the title and introduction
 * in front of the list from sections(). Each call builds the texts anew, so the language is the
 * one in force at that moment, and a result kept by a caller stays in its old language. The
 * wording sits here in pairs, Chinese first and English second, and the two halves of a pair must
 * be changed together.
 */
#include "ui/settings/terms_of_use_view.h"

#include "core/bilingual_text.h"
#include "core/maker_contact.h"

using namespace Qt::StringLiterals;

namespace pelko {

namespace terms_of_use_view_detail {

// Short name for the many pairs below. The English side is a LocalizedText so that it can be
// either a plain string or a string with arguments for its placeholders; the Chinese side arrives
// finished, with values already joined in.
QString t(const QString &zh, const LocalizedText &en)
{
    return bilingualText(zh, en);
}

} // namespace terms_of_use_view_detail

// The base class receives the function itself and not a finished document, so the texts are not
// fixed by this call. The close action is moved on to the base and not kept here.
TermsOfUseView::TermsOfUseView(std::function<void()> onClose, QWidget *parent)
    : LegalDocumentHost(&TermsOfUseView::document, std::move(onClose), parent)
{
    setObjectName(u"TermsOfUseView"_s);
}

// The effective date is the same string in both languages and comes from kEffective, not from the
// prose. The last section promises that a significant change updates this date, so the constant
// has to move with such an edit.
LegalDocument TermsOfUseView::document()
{
    using terms_of_use_view_detail::t;
    // The fields are filled by position, so their order must match the declaration of
    // LegalDocument. The fourth is an optional left empty.
    return LegalDocument{
        t(u"使用条款"_s, u"Terms of Use"_s),
        t(u"本使用条款是你与 Pelko 服务运营者之间的协议。注册、登录或使用 App，即表示你接受本条款和隐私政策。"
          u"如果你不同意，请停止使用。"_s,
          u"These Terms of Use are the agreement between you and the operator of the Pelko service. By signing "
          u"up, signing in or using the app, you accept these terms and the Privacy Policy. If you don’t agree, "
          u"please stop using the app."_s),
        sections(),
        std::nullopt,
        QString::fromLatin1(kEffective),
    };
}

// The sections stand in the order of this list. Figures in the prose, such as 30 days in the bin,
// 7 days to restore an account and the ages 13 and 14, are plain text and not read from constants,
// so a change to one of these rules must be made here by hand, in both languages.
QList<LegalSection> TermsOfUseView::sections()
{
    using terms_of_use_view_detail::t;
    // Converted as Latin-1, so the constant must stay within that character set; other characters
    // would come out garbled. The same name goes into both languages.
    const QString operatorName = QString::fromLatin1(kOperatorName);
    // Already a single language when it reaches the last sections: in Chinese it holds the Chinese
    // name, and the English sentence built with it is simply not the one chosen. fromUtf16 gets no
    // length, so both constants must end in a null character.
    const QString law = bilingualText(QString::fromUtf16(kGoverningLawZh), QString::fromUtf16(kGoverningLawEn));
    // Long texts are adjacent literals that the compiler joins without adding anything, so an
    // English piece needs its own space at the break: "your school " and "or workplace" give "your
    // school or workplace". Where a value is inserted, the Chinese sentence is concatenated around
    // it, while the English one has a "%@" and needs one argument in the braces for it.
    return {
        legalSection(t(u"服务内容"_s, u"The Service"_s),
                {
                    t(u"Pelko 把讲座和会议变成可搜索的笔记，提供录音、转录、翻译、总结、事项和复习等功能，其中部分功能需要账户。"_s,
                      u"Pelko turns lectures and meetings into searchable notes, with recording, transcription, "
                      u"translation, summaries, events, review and more; some features need an account."_s),
                    t(u"功能可能调整；有重大变更时，我们会在 App 里通知你。"_s,
                      u"Features may change; we’ll tell you in the app about significant changes."_s),
                }),
        legalSection(t(u"账户"_s, u"Your Account"_s),
                {
                    t(u"你须年满 13 周岁；未满 14 周岁（或当地法律规定的更高年龄）须经父母或监护人同意。"_s,
                      u"You must be at least 13 years old, and if you’re under 14, or a higher age set by local "
                      u"law, you need a parent’s or guardian’s consent."_s),
                    t(u"请使用有效的电子邮件地址，并保护好这个邮箱。"_s,
                      u"Use a valid email address and keep its inbox secure."_s),
                    t(u"账户仅限你本人使用，不得出借、转让或与他人共用。"_s,
                      u"Your account is yours alone: don’t lend, transfer or share it."_s),
                }),
        legalSection(t(u"录音须取得同意"_s, u"Consent to Record"_s),
                {
                    t(u"录音前，你有责任遵守当地法律和学校、单位的规定，并取得被录音者的同意。"_s,
                      u"Before you record, you’re responsible for following local law and the rules of your school "
                      u"or workplace, and for getting the consent of the people you record."_s),
                }),
        legalSection(t(u"使用规范"_s, u"Acceptable Use"_s),
                {
                    t(u"不得用 Pelko 从事违法或侵权的活动，也不得上传违法或侵权的内容。"_s,
                      u"Don’t use Pelko for anything illegal or infringing, or to upload illegal or infringing "
                      u"content."_s),
                    t(u"不得攻击服务、批量自动化调用、逆向工程服务或转售服务。"_s,
                      u"Don’t attack the service, automate it in bulk, reverse-engineer it or resell it."_s),
                }),
        legalSection(t(u"你的内容"_s, u"Your Content"_s),
                {
                    t(u"你的内容归你所有。你允许我们为提供服务对它进行必要的处理。"_s,
                      u"You own your content. You allow us to process it as the service needs."_s),
                    t(u"我们不用你的内容训练 AI 模型，也不把它用于广告。"_s,
                      u"We don’t use your content to train AI models or for advertising."_s),
                }),
        legalSection(t(u"AI 生成内容"_s, u"AI-Generated Content"_s),
                {
                    t(u"AI 生成的转录、翻译、总结和事项可能不准确或不完整，使用前请核对。"_s,
                      u"AI-generated transcripts, translations, summaries and events may be inaccurate or "
                      u"incomplete; check them before you rely on them."_s),
                }),
        legalSection(t(u"暂停与终止"_s, u"Suspension and Termination"_s),
                {
                    t(u"账户违反本条款时，我们可能限制或停用它；如有异议，请联系我们申诉。"_s,
                      u"We may limit or disable an account that breaks these terms; to appeal, contact us."_s),
                    t(u"删除的录音在回收站保留 30 天。"_s, u"Deleted recordings stay in the bin for 30 days."_s),
                    t(u"你可以随时删除账户；7 天内重新登录可以恢复。"_s,
                      u"You can delete your account at any time; signing in again within 7 days restores it."_s),
                }),
        legalSection(t(u"免责声明与责任限制"_s, u"Disclaimers and Limitation of Liability"_s),
                {
                    t(u"服务按现状提供，我们不保证服务不中断或没有错误。"_s,
                      u"The service is provided as is, without a promise that it is uninterrupted or "
                      u"error-free."_s),
                    t(u"在法律允许的范围内，我们不对间接损失或后果性损失承担责任。"_s,
                      u"To the extent the law allows, we aren’t liable for indirect or consequential losses."_s),
                    t(u"录音音频只保存在你的设备上，请自行备份。"_s,
                      u"Audio lives only on your device, so back it up yourself."_s),
                }),
        legalSection(t(u"运营者与适用法律"_s, u"Operator and Governing Law"_s),
                {
                    t(u"本服务由 "_s + operatorName + u" 运营。"_s,
                      LocalizedText(u"The service is operated by %@."_s, {operatorName})),
                    t(u"联系邮箱："_s + supportEmailAddress(),
                      LocalizedText(u"Contact: %@"_s, {supportEmailAddress()})),
                    t(u"本条款适用"_s + law + u"。"_s, LocalizedText(u"These terms are governed by %@."_s, {law})),
                }),
        legalSection(t(u"条款变更"_s, u"Changes to These Terms"_s),
                {
                    t(u"条款有重大变更时，我们会在 App 里通知你，并更新生效日期。"_s,
                      u"If we make significant changes to these terms, we’ll tell you in the app and update the "
                      u"effective date."_s),
                    t(u"变更生效后你继续使用，即表示接受新的条款。"_s,
                      u"If you keep using Pelko after changes take effect, you accept the new terms."_s),
                }),
    };
}

} // namespace pelko
