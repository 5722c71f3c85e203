/*
 * Supplies the privacy policy as data and leaves showing it to LegalDocumentHost. The constructor
 * hands the host the document function, and document puts together the title, introduction,
 * sections, appendix and date, calling sections and appendix for the long parts. summaryPoints is
 * separate: it gives short statements with a symbol name each and document does not use it. The
 * same facts thus stand in up to three places, and a change to how data is handled has to be
 * carried through sections, appendix and summaryPoints, in both languages.
 */
#include "ui/settings/privacy_policy_view.h"

#include "core/bilingual_text.h"

using namespace Qt::StringLiterals;

namespace pelko {

namespace privacy_policy_view_detail {

// Takes the Chinese text first and the English second. Both are plain strings, so the compiler
// cannot notice a swapped pair; it would simply show the wrong language. The result is an ordinary
// string that does not follow a later change of language, which is why the functions below build
// their texts anew on each call and store nothing. Each of them brings this short name in with a
// using declaration of its own, which keeps it out of the wider namespace.
QString t(const QString &zh, const QString &en)
{
    return bilingualText(zh, en);
}

} // namespace privacy_policy_view_detail

// Passes the function itself and not a finished document, so the texts are made when the host
// calls it. This works before the object is fully constructed only because document is static and
// touches no member. The close callback is moved on to the host, and nothing of it is kept here.
PrivacyPolicyView::PrivacyPolicyView(std::function<void()> onClose, QWidget *parent)
    : LegalDocumentHost(&PrivacyPolicyView::document, std::move(onClose), parent)
{
    // The object name is what findChild and style sheet id selectors match, so renaming it would
    // silently break any lookup by this name.
    setObjectName(u"PrivacyPolicyView"_s);
}

// Builds a complete new document on every call, with no cache to clear: after a change of language
// another call is enough to get the new texts.
LegalDocument PrivacyPolicyView::document()
{
    using privacy_policy_view_detail::t;
    // The fields are filled by position: title, introduction, sections, appendix and last the
    // date. Title and introduction are both strings, so exchanging them would still compile. The
    // date is one text for both languages because it does not go through t. fromLatin1 turns each
    // byte into one character, so kEffective must stay within Latin-1; a Chinese character, three
    // bytes in UTF-8, would come out as three wrong ones. The policy promises a new date with
    // significant changes, so edit the two together.
    return LegalDocument{
        t(u"隐私政策"_s, u"Privacy Policy"_s),
        t(u"本隐私政策说明 Pelko 如何收集、使用、存储和保护你的信息，以及你享有的权利。我们只收集提供服务所需的信息，"
          u"不出售你的个人信息，不展示广告，也不用你的内容训练 AI 模型。"_s,
          u"This Privacy Policy explains how Pelko collects, uses, stores and protects your information, and the "
          u"rights you have. We collect only what the service needs, we don’t sell your personal information, we "
          u"show no ads, and we don’t use your content to train AI models."_s),
        sections(),
        appendix(),
        QString::fromLatin1(kEffective),
    };
}

// Returns the numbered-free body of the policy, each section being a heading and a list of
// paragraphs, in reading order. Figures such as the 30 days in the bin, the 7 days to restore an
// account and the 3 seconds of earlier audio are written into the sentences and not taken from
// constants. Changing such a limit in the program therefore does not change the text; both
// language versions need editing by hand.
QList<LegalSection> PrivacyPolicyView::sections()
{
    using privacy_policy_view_detail::t;
    // Neighboring literals are joined into one string before the suffix applies, and the line
    // break between them adds nothing. English pieces therefore end with a space where a word
    // ends: "photo you " and "choose to add" give "photo you choose to add", and without that
    // space the words would run together. Chinese pieces need none. A section with a single
    // paragraph, such as the one on changes to the policy, still passes a list, of one entry. The
    // services section points to the list at the end of the policy, so it depends on appendix
    // staying in the document.
    return {
        legalSection(t(u"我们收集的信息"_s, u"Information We Collect"_s),
                {
                    t(u"账户信息：登录用的电子邮件地址、你选择填写的名字和头像，以及登录会话。"_s,
                      u"Account information: the email address you sign in with, the name and profile photo you "
                      u"choose to add, and your sign-in sessions."_s),
                    t(u"录音的文字：登录后，录音的转录、翻译、总结、笔记、术语、对话、标题、分类和事项会同步到你的账户。"_s,
                      u"Text from your recordings: when you’re signed in, the transcripts, translations, summaries, "
                      u"notes, terms, chats, titles, categories and events of your recordings are synced to your "
                      u"account."_s),
                    t(u"反馈：你主动提交的文字和附带的图片，以及平台、App 版本和系统版本。"_s,
                      u"Feedback: the text and any images you choose to send us, with the platform, app version "
                      u"and system version."_s),
                    t(u"服务器日志：请求的来源地址和访问的接口，只短期保留，用于运行和保护服务。"_s,
                      u"Server logs: the address a request came from and the endpoint it reached, kept for a short "
                      u"time to run and protect the service."_s),
                    t(u"大致位置：经你允许后，App 用城市级别的大致位置显示天气。"_s,
                      u"Approximate location: with your permission, the app uses your approximate, city-level "
                      u"location to show the weather."_s),
                    t(u"日历连接：你连接日历时，我们保存这个连接所需的数据。"_s,
                      u"Calendar connection: when you connect a calendar, we keep the data the connection needs."_s),
                    t(u"我们不收集录音音频、通讯录、精确位置和广告标识符，也不会自动截屏或收集诊断数据。"_s,
                      u"We don’t collect audio recordings, contacts, precise location or advertising identifiers, "
                      u"and we take no screenshots or diagnostics automatically."_s),
                }),
        legalSection(t(u"录音音频"_s, u"Audio Recordings"_s),
                {
                    t(u"录音音频只保存在这台电脑上。Pelko 从不上传音频，也不会自动删除它。"_s,
                      u"Audio stays on this computer. Pelko never uploads it and never deletes it automatically."_s),
                    t(u"使用云端实时转录时，App 先从 Pelko 服务器取得一个短期有效的凭证，再把声音直接发给语音转文字服务；"
                      u"声音不经过 Pelko 服务器。"_s,
                      u"With cloud live transcription, the app gets a short-lived credential from Pelko’s server "
                      u"and streams the audio directly to the speech-to-text provider; the audio doesn’t pass "
                      u"through Pelko’s server."_s),
                    t(u"没有人说话时，App 在这台电脑上判断后暂停发送；有人再说话时恢复发送，并带上之前大约 3 秒的声音。"_s,
                      u"While nobody is speaking, the app pauses sending, as decided on this computer, and resumes "
                      u"when speech starts again, including about 3 seconds from before."_s),
                    t(u"使用本机识别时，识别完全在这台电脑上进行，声音不会发给平台厂商或任何其他服务。"_s,
                      u"With on-device recognition, recognition runs entirely on this computer; no audio goes to "
                      u"the platform vendor or any other service."_s),
                }),
        legalSection(t(u"我们如何使用信息"_s, u"How We Use Information"_s),
                {
                    t(u"提供 App 的功能，例如转录、翻译、总结、同步和提醒。"_s,
                      u"To provide the app’s features, such as transcription, translation, summaries, sync and "
                      u"reminders."_s),
                    t(u"保护服务安全，例如限制请求频率、审核名字和头像的修改。"_s,
                      u"To keep the service safe, for example with rate limits and the review of name and profile "
                      u"photo changes."_s),
                    t(u"改进产品，但只依据你主动发送的反馈。"_s,
                      u"To improve the product, only from feedback you send us."_s),
                }),
        legalSection(t(u"服务提供方"_s, u"Service Providers"_s),
                {
                    t(u"我们只把一项功能需要的数据交给提供这项功能的服务提供方：语音转文字服务、AI 模型服务、头像审核服务、"
                      u"电子邮件发送服务、服务器托管服务和日历服务。它们列在本政策末尾的名单里。"_s,
                      u"We give a service provider only the data the feature it provides needs: speech-to-text "
                      u"services, AI model services, a photo moderation service, an email delivery service, the "
                      u"server host and the calendar service. They are listed at the end of this policy."_s),
                    t(u"AI 请求经 Pelko 服务器转发给 AI 模型服务；Pelko 只记录用量，不保存内容。"_s,
                      u"AI requests go through Pelko’s server to the AI model service; Pelko records usage only and "
                      u"doesn’t keep the content."_s),
                    t(u"电子邮件服务只用于发送验证码这类事务邮件。连接日历后，日历服务只收到连接和写入事项所需的数据。"_s,
                      u"The email service sends only transactional email, such as sign-in codes. When you connect a "
                      u"calendar, the calendar service receives only what the connection and the events it writes "
                      u"need."_s),
                    t(u"除法律要求外，我们不出售、出租或分享你的个人信息。"_s,
                      u"Except where the law requires it, we don’t sell, rent or share your personal "
                      u"information."_s),
                    t(u"天气和导出到日历都不经过 Pelko 服务器：天气由这台电脑直接向天气服务查询，导出到日历时 App 在这台电脑上"
                      u"写一个日历文件。"_s,
                      u"The weather and calendar export don’t go through Pelko’s server: this computer asks the "
                      u"weather service directly, and exporting to your calendar writes a calendar file on this "
                      u"computer."_s),
                }),
        legalSection(t(u"处理依据与你的同意"_s, u"Legal Basis and Your Consent"_s),
                {
                    t(u"登录时，你同意本政策和使用条款。"_s,
                      u"When you sign in, you agree to this policy and the Terms of Use."_s),
                    t(u"向服务提供方提供数据、跨境传输数据和使用云端实时转录，我们都会另外征得你的同意。"_s,
                      u"We ask for your separate consent to share data with service providers, to transfer data "
                      u"abroad and to use cloud live transcription."_s),
                    t(u"你可以随时撤回同意：在设置里改用本机识别、退出登录或删除账户。撤回不影响撤回前已经进行的处理。"_s,
                      u"You can withdraw your consent at any time by switching to on-device recognition in "
                      u"Settings, signing out or deleting your account. Withdrawing doesn’t affect processing that "
                      u"happened before."_s),
                }),
        legalSection(t(u"跨境传输"_s, u"International Transfers"_s),
                {
                    t(u"Pelko 的服务器和服务提供方可能位于你所在的国家或地区之外。"_s,
                      u"Pelko’s servers and service providers may be located outside your country or region."_s),
                    t(u"跨境传输前我们会单独征得你的同意，并用加密传输等措施保护你的数据。"_s,
                      u"We ask for your separate consent before transferring data abroad, and protect it with "
                      u"measures such as encrypted transfer."_s),
                }),
        legalSection(t(u"不出售个人信息"_s, u"We Do Not Sell Personal Information"_s),
                {
                    t(u"我们不出售你的个人信息，也不为跨情境行为广告分享你的个人信息。"_s,
                      u"We don’t sell your personal information, and we don’t share it for cross-context "
                      u"behavioral advertising."_s),
                }),
        legalSection(t(u"存储、保留与删除"_s, u"Storage, Retention and Deletion"_s),
                {
                    t(u"同步的文字加密存储；只有在你请求协助时，管理员才会查看。"_s,
                      u"Synced text is stored encrypted, and an administrator views it only when you ask for "
                      u"help."_s),
                    t(u"删除的录音在回收站保留 30 天。"_s, u"Deleted recordings stay in the bin for 30 days."_s),
                    t(u"退出登录后，App 里不再显示该账户的录音。"_s,
                      u"After you sign out, the app no longer shows that account’s recordings."_s),
                    t(u"删除账户后 7 天内重新登录可以恢复账户；之后账户和同步的文字会被永久删除。"_s,
                      u"After you delete your account, signing in again within 7 days restores it; after that, the "
                      u"account and its synced text are deleted permanently."_s),
                    t(u"断开日历连接会撤销访问权限并删除访问令牌。"_s,
                      u"Disconnecting your calendar revokes access and removes the token."_s),
                    t(u"反馈不与你的账户关联，除非你要求在有回复时通知你。"_s,
                      u"Feedback isn’t linked to your account unless you ask to be notified of a reply."_s),
                }),
        legalSection(t(u"安全"_s, u"Security"_s),
                {
                    t(u"所有网络传输都经过加密，App 里不含任何服务提供方的密钥。"_s,
                      u"All network traffic is encrypted, and the app contains no service provider keys."_s),
                    t(u"登录凭证保存在桌面系统的密钥服务（Secret Service）里。"_s,
                      u"Your sign-in credential is kept in your desktop’s keyring, through the Secret Service."_s),
                    t(u"如果发生安全事件，我们会按法律要求通知你。"_s,
                      u"If a security incident occurs, we’ll notify you as the law requires."_s),
                }),
        legalSection(t(u"你的权利"_s, u"Your Rights"_s),
                {
                    t(u"你可以在 App 里查看、修改和删除自己的信息，包括账户资料、录音、笔记和总结，也可以导出全部数据。"_s,
                      u"In the app you can view, change and delete your information, including your profile, "
                      u"recordings, notes and summaries, and you can export all your data."_s),
                    t(u"其他请求请发邮件给我们；核实你的身份后我们会处理。"_s,
                      u"For any other request, email us; we’ll handle it after verifying your identity."_s),
                }),
        legalSection(t(u"未成年人"_s, u"Children"_s),
                {
                    t(u"Pelko 为学生设计，但不面向 13 岁以下的儿童。"_s,
                      u"Pelko is built for students but isn’t directed to children under 13."_s),
                    t(u"未满 14 周岁（或当地法律规定的更高年龄）的用户，须经父母或监护人同意才能使用。"_s,
                      u"Users under 14, or a higher age set by local law, may use Pelko only with a parent’s or "
                      u"guardian’s consent."_s),
                }),
        legalSection(t(u"政策变更"_s, u"Changes to This Policy"_s),
                {
                    t(u"本政策有重大变更时，我们会在 App 里通知你，并更新生效日期。"_s,
                      u"If we make significant changes to this policy, we’ll tell you in the app and update the "
                      u"effective date."_s),
                }),
    };
}

// Builds the provider list that the services section refers to. Each entry is a pair: the provider
// with its location in brackets, then its task and the data it receives. There is no separate
// field for the location, so it has to be part of the first text, in both languages.
LegalAppendix PrivacyPolicyView::appendix()
{
    using privacy_policy_view_detail::t;
    // Shared by the three speech-to-text entries, so one edit changes them all. A provider that
    // receives anything other than the audio of cloud live transcription needs a text of its own.
    const QString speech = t(u"实时语音转文字：使用云端实时转录时，接收录音时的声音。"_s,
                             u"Realtime speech-to-text: receives the audio while you record with cloud live "
                             u"transcription."_s);
    // Shared by both AI model entries. It lists the uses one by one, so a new feature that sends
    // text to a model makes it incomplete until that use is added. It also says that requests pass
    // through the server, as the services section and the summary do; these statements have to
    // change together.
    const QString models = t(u"AI 模型（经 Pelko 服务器转发）：接收用于生成总结和提取事项的转录文字，以及提问、翻译、"
                             u"名字审核和你选择接收的反馈感谢信所涉及的文字。"_s,
                             u"AI models, through Pelko’s server: receives transcript text for summaries and event "
                             u"extraction, and the related text for questions, translation, name review and the "
                             u"feedback thank-you notes you opt in to."_s);
    // Filled by position with heading, introduction and entries. The introduction promises what
    // each provider processes and where it is based, so a new entry needs both halves. Where an
    // entry gives a kind of service and not a name, the brackets relate it to the server's region,
    // so moving the server does not by itself make those entries wrong. A provider that is dropped
    // or added here may also need a change in the services section, which lists the kinds of
    // service in a sentence.
    return LegalAppendix{
        t(u"服务提供方名单"_s, u"List of Service Providers"_s),
        t(u"下面是目前处理你数据的服务提供方、处理的内容和所在国家。名单变化时我们会更新本政策。"_s,
          u"These are the providers that currently process your data, what they process, and where they are "
          u"based. We update this policy when the list changes."_s),
        {
            {t(u"Soniox（美国）"_s, u"Soniox (United States)"_s), speech},
            {t(u"Deepgram（美国）"_s, u"Deepgram (United States)"_s), speech},
            {t(u"Mistral AI（法国）"_s, u"Mistral AI (France)"_s), speech},
            {t(u"DeepSeek（中国）"_s, u"DeepSeek (China)"_s), models},
            {t(u"OpenAI（美国）"_s, u"OpenAI (United States)"_s), models},
            {t(u"头像审核服务（与 Pelko 服务器同一地区）"_s, u"Photo moderation service (the region of Pelko’s server)"_s),
             t(u"审核你上传的头像：接收这张照片。"_s, u"Reviews the profile photo you upload: receives the photo."_s)},
            {t(u"电子邮件发送服务（与 Pelko 服务器同一地区）"_s,
               u"Email delivery service (the region of Pelko’s server)"_s),
             t(u"发送登录验证码：接收你的电子邮件地址。"_s,
               u"Sends sign-in codes: receives your email address."_s)},
            {t(u"服务器托管服务（Pelko 服务器所在地区）"_s, u"Server host (the region of Pelko’s server)"_s),
             t(u"运行 Pelko 服务器：存储账户、同步的文字和用量记录，均加密保存。"_s,
               u"Runs Pelko’s server: stores your account, synced text and usage records, all encrypted."_s)},
            {t(u"Apple（美国）"_s, u"Apple (United States)"_s),
             t(u"通过 Apple 登录：在浏览器里完成登录，接收登录所需的信息。"_s,
               u"Sign in with Apple, completed in your browser: receives what the sign-in needs."_s)},
            {t(u"Google（美国）"_s, u"Google (United States)"_s),
             t(u"通过 Google 登录，以及你连接的 Google 日历：接收登录所需的信息和写入日历的事项。"_s,
               u"Google sign-in, and the Google Calendar you connect: receives what the sign-in needs and the "
               u"events written to your calendar."_s)},
            {t(u"挪威气象研究所（挪威）"_s, u"Norwegian Meteorological Institute (Norway)"_s),
             t(u"天气：经你允许后，接收城市级别的大致位置，不经过 Pelko 服务器。"_s,
               u"Weather: with your permission, receives your approximate, city-level location, without "
               u"passing through Pelko’s server."_s)},
        },
    };
}

// Gives the short version of the policy as a list, made anew on each call like the long one. It is
// not cut out of the sections but worded separately, so nothing keeps the two in step
// automatically: after a change to the handling of recordings, synced text, AI requests or
// feedback, read the matching point here as well.
QList<PrivacyPolicyView::SummaryPoint> PrivacyPolicyView::summaryPoints()
{
    using privacy_policy_view_detail::t;
    // The first string of each point is a symbol name, a key and not a sentence. It stays outside
    // t so that it is the same in both languages; translating it would break the lookup. Only the
    // second string is meant for reading.
    return {
        {u"waveform"_s,
         t(u"录音只保存在你的设备上；云端实时转录时，声音直接发给转写服务，不经过 Pelko 服务器。"_s,
           u"Recordings are saved only on your device. With cloud live transcription, audio goes straight to the "
           u"transcription service, not through Pelko’s servers."_s)},
        {u"lock.icloud"_s,
         t(u"登录后，录音的文字加密同步到你的账户。"_s,
           u"When signed in, recording text is encrypted and synced to your account."_s)},
        {u"sparkles"_s,
         t(u"AI 请求经 Pelko 服务器转发给 AI 服务；Pelko 只记录用量，不保存内容，也不用它训练模型。"_s,
           u"AI requests go through Pelko’s server to the AI service. Pelko records usage only — never the "
           u"content — and doesn’t use it to train models."_s)},
        {u"paperplane"_s,
         t(u"反馈只在你点「发送」时上传，不关联账户。"_s,
           u"Feedback is sent only when you click Send and isn’t linked to your account."_s)},
    };
}

} // namespace pelko
