/*
 * Builds a fixed-size scrolling sheet with three cards: contact, questions and key shortcuts. The
 * constructor makes every widget once, and the card builders hand back a card that makeGroup
 * places under its heading. Question texts, shortcut rows and headings are put into the current
 * language as they are built, while colours are looked up through functions or at paint time.
 * Afterwards only two things change: toggle() drives one spring per question, with m_open deciding
 * which answers stay shown, and copyAddress() changes the button's words for a moment through
 * setCopied().
 */
#include "ui/settings/help_center_view.h"

#include "core/app_language.h"
#include "core/app_paths.h"
#include "core/bilingual_text.h"
#include "core/maker_contact.h"
#include "ui/kit/appearance.h"
#include "ui/kit/command_keys.h"
#include "ui/kit/dynamic_color.h"
#include "ui/kit/shape_paths.h"
#include "ui/kit/spring.h"
#include "ui/kit/styled_button.h"
#include "ui/kit/symbol_icon.h"
#include "ui/kit/theme_colors.h"
#include "ui/kit/theme_store.h"
#include "ui/settings/sheet_parts.h"

#include <QClipboard>
#include <QGraphicsOpacityEffect>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QMimeData>
#include <QPainter>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace pelko {

namespace help_center_view_detail {

constexpr TextStyle kHeadingStyle{13, FontWeight::semibold};

// Asked for again at each use and not stored, so a repaint after a theme change is enough to pick
// up the new colour.
AdaptiveColor brand()
{
    return themeBrandColor();
}

// The copy button: brand text on a capsule of the brand colour at 10 %.
class CopyStyle final : public ButtonStyle
{
public:
    std::optional<TextStyle> textStyle() const override { return TextStyle{13, FontWeight::semibold}; }
    qreal horizontalPadding() const override { return 14; }
    std::optional<qreal> height() const override { return 30; }
    std::optional<QColor> foreground(const ButtonState &) const override { return brand().color(); }
    void paintBackground(QPainter &painter, const QRectF &rect, const ButtonState &) const override
    {
        painter.fillPath(capsulePath(rect), brand().withOpacity(0.10).color());
    }
    // The same capsule that paintBackground fills; change the two together, or the shape reported
    // here no longer matches the one drawn.
    QPainterPath contentShape(const QRectF &rect) const override { return capsulePath(rect); }
};

// A 40-point circle of the brand colour at 12 % with a symbol in the brand colour.
class SymbolBadge final : public QWidget
{
public:
    SymbolBadge(const QString &symbol, qreal symbolSize, QWidget *parent = nullptr)
        : QWidget(parent)
        , m_symbol(symbol)
        , m_size(symbolSize)
    {
        setFixedSize(40, 40);
        // The badge also sits inside the feedback row, which is a button. Without this the circle
        // would take the mouse press itself and that part of the row would not react.
        setAttribute(Qt::WA_TransparentForMouseEvents);
        repaintOnColorChange(this);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(brand().withOpacity(0.12).color());
        painter.drawEllipse(QRectF(rect()));
        // Centres a square of side m_size on the point (20, 20), the middle of the fixed 40-point
        // badge. A size of 17 gives a square from 11.5 to 28.5. The 20 depends on setFixedSize in
        // the constructor, so both change together.
        const QRectF symbol(20 - m_size / 2, 20 - m_size / 2, m_size, m_size);
        paintSymbol(painter, symbol, m_symbol, brand().color());
    }

private:
    QString m_symbol;
    qreal m_size;
};

// The keys of a shortcut on a small rounded plate of the neutral pair tinted toward the theme.
class KeysPlate final : public QWidget
{
public:
    explicit KeysPlate(const QString &keys, QWidget *parent = nullptr)
        : QWidget(parent)
        , m_text(new SheetText(TextStyle{13, FontWeight::semibold}, [] { return primaryTextColor(); }, this))
    {
        // A shortcut has to stay on one line, since the plate takes its width from the text.
        m_text->setWordWrap(false);
        m_text->setPlainText(keys);
        m_text->setAlignment(Qt::AlignCenter);
        auto *layout = new QHBoxLayout(this);
        layout->setContentsMargins(7, 0, 7, 0);
        layout->addWidget(m_text);
        // The minimum keeps short shortcuts on plates of equal width, and the fixed policy stops
        // the layout from stretching them. With 7 points of margin on each side, a text 40 wide
        // would need 54 and gets 64, while one 60 wide gets 74.
        setMinimumSize(64, 22);
        setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
        repaintOnColorChange(this);
    }
    QString keys() const { return m_text->plainText(); }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        // The pair is tinted during painting, so a plate that already exists follows a new theme
        // on its next repaint.
        const ColorPair pair = ThemeStore::shared().current().tinted(0xEFEFEC, 0x2F2F32);
        painter.fillPath(continuousRoundedRect(QRectF(rect()), 6), dynamicColor(pair).color());
    }

private:
    SheetText *m_text;
};

// Makes a label without a parent: the caller must put it into a layout that ends up on a widget,
// which then owns it. The value is set as plain text, so characters such as < or & in it are not
// read as markup.
SheetText *text(TextStyle style, ColorSource color, const QString &value)
{
    auto *label = new SheetText(style, std::move(color));
    label->setPlainText(value);
    return label;
}

// Returns a function and not a colour, so a label can ask again when the appearance changes
// instead of keeping the colour of the moment it was made.
ColorSource primary()
{
    return [] { return primaryTextColor(); };
}

ColorSource secondary()
{
    return [] { return secondaryTextColor(); };
}

} // namespace help_center_view_detail

// Only joins the path; it does not check that the folder exists. faq() shows the result to the
// user in the answer about signing out.
QString HelpCenterView::recordingsFolder()
{
    return appSupportFolder() + u"/Recordings"_s;
}

// Upper-casing goes through the locale because the rules differ between languages. "Contact Us"
// becomes "CONTACT US", while Chinese headings have no case and come back unchanged.
QString HelpCenterView::shownHeading(const QString &heading)
{
    return AppLanguage::current().locale().toUpper(heading);
}

// The list is built anew on each call, in the language of that moment; a view that is already
// built keeps the texts it was given. An entry's position becomes its index in makeFaqCard, in the
// object names and in toggle(), so inserting one shifts those after it. Limits such as 45 seconds,
// 60 seconds, 2 GB or 7 days are plain words here: a change to the behaviour they describe must be
// carried over by hand, in both languages.
QList<HelpCenterView::QA> HelpCenterView::faq()
{
    // Used by both versions of the signing-out answer: the Chinese text has the path appended at
    // its end, the English one has it put in place of %@.
    const QString folder = recordingsFolder();
    return {
        {bilingualText(u"录音会上传到服务器吗？"_s, u"Are my recordings uploaded?"_s),
         bilingualText(u"不会。录音的音频只保存在你的设备上。登录后，录音产生的文字（转录、总结、笔记等）会加密同步到你的账户，"
                       u"方便你在其他设备上查看。"_s,
                       u"No. The audio stays on your device. When you’re signed in, the text from your recordings "
                       u"(transcripts, summaries, notes and so on) is encrypted and synced to your account, so you can "
                       u"see it on your other devices."_s)},
        {bilingualText(u"转录不准，录音语言该怎么选？"_s,
                       u"Transcripts aren’t accurate. Which recording language should I choose?"_s),
         bilingualText(u"选讲话人主要用的语言。全英文的课选英文，只会转录英文；夹着英文术语的中文课选中文，中英文都能识别。"_s,
                       u"Choose the language the speaker mainly uses. For an all-English class, choose English: only "
                       u"English is transcribed. For a Chinese class with English terms, choose Chinese: both "
                       u"languages are recognized."_s)},
        {bilingualText(u"为什么这段录音没有生成总结？"_s, u"Why didn’t this recording get a summary?"_s),
         bilingualText(u"录音不到 45 秒，或者转录出的文字很少，写不出有用的总结，所以 App 会问你是只保留转录，还是丢弃这段录音。"_s,
                       u"A recording shorter than 45 seconds, or with very little transcribed text, wouldn’t make a "
                       u"useful summary, so the app asks whether to keep just the transcript or discard the "
                       u"recording."_s)},
        {bilingualText(u"为什么有的句子没有翻译？"_s, u"Why aren’t some sentences translated?"_s),
         bilingualText(u"已经是目标语言的句子不会再翻译（翻译成中文时，全中文的句子保持原样）；中英混合的句子会整句翻译。"_s,
                       u"Sentences already in the target language aren’t translated again (when translating into "
                       u"Chinese, all-Chinese sentences stay as they are). Sentences that mix languages are "
                       u"translated in full."_s)},
        {bilingualText(u"另一台设备上看不到我的录音？"_s, u"My recordings don’t show up on my other device."_s),
         bilingualText(u"两台设备要登录同一个账户。录音结束、总结生成后才会同步；App 开着时，大约 15 秒内就会收到更新。"
                       u"正在进行的录音不会同步。"_s,
                       u"Both devices must be signed in to the same account. A recording syncs once it has finished "
                       u"and its summary is ready; with the app open, updates arrive within about 15 seconds. "
                       u"Recordings in progress don’t sync."_s)},
        {bilingualText(u"退出登录后录音去哪了？"_s, u"Where do my recordings go when I sign out?"_s),
         bilingualText(u"退出登录后 App 里不显示该账户的录音，重新登录就会恢复。录音音频仍保存在这台电脑上，"
                       u"在 Pelko 数据文件夹的 Recordings 文件夹里："_s + folder,
                       LocalizedText(u"They’re hidden in the app and come back when you sign in again. The audio "
                                     u"files stay on this computer, in the Recordings folder of Pelko’s data folder: "
                                     u"%@"_s,
                                     {folder}))},
        {bilingualText(u"Events 里的事项是从哪来的？"_s, u"Where do Events items come from?"_s),
         bilingualText(u"AI 会从总结里挑出作业、考试、截止日期以及其他有日期或重要的事项。勾选一项就标记为完成，长按可以删除；"
                       u"录音移到回收站后，它的事项也会一起消失。"_s,
                       u"AI picks assignments, exams, deadlines and other dated or important items out of your "
                       u"summaries. Tick an item to mark it done, or long-press it to delete it. When a recording "
                       u"goes to the bin, its items disappear too."_s)},
        {bilingualText(u"收不到验证码？"_s, u"Not getting the verification code?"_s),
         bilingualText(u"先看看垃圾邮件文件夹。同一个邮箱 60 秒内只能发一次，请稍等再重新发送。还是收不到，请发邮件联系我们。"_s,
                       u"Check your spam folder first. A code can be sent to the same email once every 60 seconds, so "
                       u"wait a moment before resending. If it still doesn’t arrive, email us."_s)},
        {bilingualText(u"上传文件支持哪些格式？"_s, u"Which files can I upload?"_s),
         bilingualText(u"音频（MP3、WAV、M4A 等，最大 2 GB）、视频（MP4、MOV，最大 6 GB）、PDF 和 Word（最大 200 MB）、"
                       u"文本和字幕（TXT、MD、SRT、VTT，最大 20 MB）。也可以直接粘贴文字。"_s,
                       u"Audio (MP3, WAV, M4A and more, up to 2 GB), video (MP4, MOV, up to 6 GB), PDF and Word (up "
                       u"to 200 MB), and text and subtitles (TXT, MD, SRT, VTT, up to 20 MB). You can also paste "
                       u"text."_s)},
        {bilingualText(u"怎么删除账户？"_s, u"How do I delete my account?"_s),
         bilingualText(u"打开设置，选最下面的“删除账户”。7 天内重新登录就能恢复账户；过了 7 天，账户和已同步的文字会被永久删除。"
                       u"设备上的音频不受影响。"_s,
                       u"Open Settings and choose Delete Account at the bottom. Signing in again within 7 days "
                       u"restores the account; after that, the account and its synced text are deleted permanently. "
                       u"Audio on your device isn’t affected."_s)},
    };
}

// The keys come from command_keys, so a changed binding appears here without an edit, but a new
// command needs its own row.
QList<HelpCenterView::Shortcut> HelpCenterView::shortcuts()
{
    // NativeText writes a sequence the way the platform does, for example with the ⌘ symbol on
    // macOS and as "Ctrl+" elsewhere.
    const auto keys = [](const QKeySequence &sequence) { return sequence.toString(QKeySequence::NativeText); };
    return {
        {keys(command_keys::newRecording()), bilingualText(u"新录音"_s, u"New recording"_s)},
        {keys(command_keys::uploadFile()), bilingualText(u"上传文件"_s, u"Upload file"_s)},
        {keys(command_keys::pasteText()), bilingualText(u"粘贴文字"_s, u"Paste text"_s)},
        {keys(command_keys::home()), bilingualText(u"主页"_s, u"Home"_s)},
        {keys(command_keys::settings()), bilingualText(u"设置"_s, u"Settings"_s)},
        {keys(command_keys::back()) + u" / "_s + keys(command_keys::forward()),
         bilingualText(u"返回 / 前进"_s, u"Back / Forward"_s)},
        {keys(command_keys::undo()), bilingualText(u"撤销刚才的删除或移动"_s, u"Undo the last delete or move"_s)},
    };
}

// The base class is constructed first and onClose has been moved into it, so the header must take
// closeAction() and not the parameter. The cards are built in the body because the builders write
// to members such as m_headings and m_entries, which are declared after the header and the scroll
// area and have to be initialised before that.
HelpCenterView::HelpCenterView(std::function<void()> onFeedback, std::function<void()> onClose, QWidget *parent)
    : SheetPage(std::move(onClose), [] { return themeWindowBackground(); }, parent)
    , m_onFeedback(std::move(onFeedback))
    , m_header(new SheetHeader(bilingualText(u"获取帮助"_s, u"Get Help"_s), TextStyle{20, FontWeight::bold}, true,
                               QMargins(20, 18, 20, 8), closeAction(), this))
    , m_scroll(new SheetScrollArea(this))
{
    setObjectName(u"HelpCenterView"_s);
    setFixedSize(kSize);
    stackHeaderAndScroll(m_header, m_scroll);

    auto *content = new QWidget;
    content->setAutoFillBackground(false);
    auto *stack = new QVBoxLayout(content);
    stack->setContentsMargins(20, 18, 20, 18);
    stack->setSpacing(26);
    stack->addWidget(makeGroup(bilingualText(u"联系我们"_s, u"Contact Us"_s), 14, makeContactCard()));
    stack->addWidget(makeGroup(bilingualText(u"常见问题"_s, u"FAQ"_s), 10, makeFaqCard()));
    stack->addWidget(makeGroup(bilingualText(u"键盘快捷键"_s, u"Keyboard Shortcuts"_s), 10, makeShortcutCard()));
    // Takes up any height left over, so the groups keep their own heights and stay at the top.
    stack->addStretch(1);
    m_scroll->setContent(content);
}

// Nothing is freed by hand: the widgets and animations go with their Qt parents, and the scheduled
// resets with m_copyResets.
HelpCenterView::~HelpCenterView() = default;

// Puts a heading above a finished card and returns both as one widget. The layout gives the card
// its parent, so the card must arrive without another owner. Headings are appended to m_headings
// in the order of the calls, which is their order on the sheet.
QWidget *HelpCenterView::makeGroup(const QString &heading, int headingGap, QWidget *card)
{
    namespace d = help_center_view_detail;
    auto *group = new QWidget;
    auto *layout = new QVBoxLayout(group);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(headingGap);
    SheetText *label = d::text(d::kHeadingStyle, d::secondary(), shownHeading(heading));
    m_headings.append(label);
    layout->addWidget(label);
    layout->addWidget(card);
    return group;
}

// Builds two rows with a divider between them: the address with its copy button, and a single
// large button leading to the feedback form. It sets m_copyButton, which setCopied() uses without
// a null check, so this has to run before any copy.
QWidget *HelpCenterView::makeContactCard()
{
    namespace d = help_center_view_detail;
    auto *card = new SheetPanel(18, [] { return themeControlBackground(); });
    auto *stack = new QVBoxLayout(card);
    stack->setContentsMargins(16, 16, 16, 16);
    stack->setSpacing(14);

    auto *address = new QHBoxLayout;
    address->setSpacing(12);
    address->addWidget(new d::SymbolBadge(u"envelope.fill"_s, 17), 0, Qt::AlignVCenter);
    auto *texts = new QVBoxLayout;
    texts->setSpacing(2);
    SheetText *email = d::text(TextStyle{16, FontWeight::semibold}, d::primary(), supportEmailAddress());
    email->setObjectName(u"supportAddress"_s);
    email->setSelectable(true);
    texts->addWidget(email);
    texts->addWidget(d::text(TextStyle{12.5, FontWeight::regular}, d::secondary(),
                             bilingualText(u"一般 1–2 个工作日内回复"_s, u"We usually reply within 1–2 business days"_s)));
    address->addLayout(texts, 1);
    address->addSpacing(8);
    // Starts with the same words that setCopied(false) puts back; a change to one needs the same
    // change in the other.
    m_copyButton = new StyledButton(std::make_unique<d::CopyStyle>(), bilingualText(u"复制"_s, u"Copy"_s));
    m_copyButton->setObjectName(u"copyAddress"_s);
    connect(m_copyButton, &QAbstractButton::clicked, this, &HelpCenterView::copyAddress);
    address->addWidget(m_copyButton, 0, Qt::AlignVCenter);
    // Until this call the row's layout has no parent, nor have the widgets in it; adding it to the
    // stack hands them all to the card.
    stack->addLayout(address);

    stack->addWidget(new SheetDivider);

    auto *feedback = new SheetRowButton(true);
    feedback->setObjectName(u"sendFeedback"_s);
    // The visible words are in child labels and the button has no text of its own, so a screen
    // reader needs the name set here.
    feedback->setAccessibleName(bilingualText(u"发送反馈"_s, u"Send Feedback"_s));
    auto *row = new QHBoxLayout(feedback);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(12);
    row->addWidget(new d::SymbolBadge(u"bubble.left.and.exclamationmark.bubble.right"_s, 16), 0, Qt::AlignVCenter);
    auto *feedbackTexts = new QVBoxLayout;
    feedbackTexts->setSpacing(2);
    feedbackTexts->addWidget(
        d::text(TextStyle{16, FontWeight::semibold}, d::primary(), bilingualText(u"发送反馈"_s, u"Send Feedback"_s)));
    feedbackTexts->addWidget(d::text(TextStyle{12.5, FontWeight::regular}, d::secondary(),
                                     bilingualText(u"遇到问题、有新想法，都可以在 App 里直接告诉我们"_s,
                                                   u"Report a problem or share an idea right in the app"_s)));
    row->addLayout(feedbackTexts, 1);
    row->addSpacing(8);
    row->addWidget(new SheetSymbol(u"chevron.forward"_s, 12, [] { return tertiaryTextColor(); }), 0,
                   Qt::AlignVCenter);
    // The callback may be empty, and calling an empty std::function throws, so a click then does
    // nothing.
    connect(feedback, &QAbstractButton::clicked, this, [this] {
        if (m_onFeedback)
            m_onFeedback();
    });
    m_feedbackButton = feedback;
    stack->addWidget(feedback);
    return card;
}

// Builds one entry per question: a row button, an answer that starts hidden, and a spring that
// moves the chevron and the answer's opacity together. A click reaches toggle() with the entry's
// index, toggle() updates m_open and starts the spring, and the finished handler reads m_open to
// decide whether the answer goes away.
QWidget *HelpCenterView::makeFaqCard()
{
    namespace d = help_center_view_detail;
    auto *card = new SheetPanel(18, [] { return themeControlBackground(); });
    m_faqCard = card;
    auto *stack = new QVBoxLayout(card);
    stack->setContentsMargins(0, 0, 0, 0);
    stack->setSpacing(0);
    const QList<QA> entries = faq();
    for (int index = 0; index < entries.size(); ++index) {
        // Dividers go between entries only, so ten questions get nine of them and the card has
        // none at its top edge.
        if (index > 0)
            stack->addWidget(new SheetDivider(16));
        auto *entry = new QWidget;
        auto *entryLayout = new QVBoxLayout(entry);
        entryLayout->setContentsMargins(16, 14, 16, 14);
        entryLayout->setSpacing(8);

        auto *question = new SheetRowButton(false);
        question->setObjectName(u"question-%1"_s.arg(index));
        question->setAccessibleName(entries.at(index).q);
        auto *row = new QHBoxLayout(question);
        row->setContentsMargins(0, 0, 0, 0);
        row->setSpacing(10);
        SheetText *questionText = d::text(TextStyle{15, FontWeight::medium}, d::primary(), entries.at(index).q);
        row->addWidget(questionText, 1, Qt::AlignTop);
        row->addSpacing(8);
        auto *chevron = new SheetSymbol(u"chevron.down"_s, 12, [] { return tertiaryTextColor(); });
        // On the middle of the question's first line, as the row is laid out on its first baseline.
        auto *chevronColumn = new QVBoxLayout;
        chevronColumn->setContentsMargins(0, 4, 0, 0);
        chevronColumn->addWidget(chevron);
        // Keeps the chevron at the first line when a long question wraps and the row grows taller.
        chevronColumn->addStretch(1);
        row->addLayout(chevronColumn);
        entryLayout->addWidget(question);

        SheetText *answer = d::text(TextStyle{14, FontWeight::regular}, d::secondary(), entries.at(index).a);
        answer->setObjectName(u"answer-%1"_s.arg(index));
        answer->setLineSpacing(4);
        answer->setSelectable(true);
        auto *fade = new QGraphicsOpacityEffect(answer);
        // Transparent as well as hidden: a hidden widget takes no room in the layout, and the zero
        // opacity keeps the answer from flashing at full strength when toggle() shows it before
        // the spring's first step.
        fade->setOpacity(0);
        answer->setGraphicsEffect(fade);
        answer->hide();
        entryLayout->addWidget(answer);
        stack->addWidget(entry);

        // Each entry has its own spring, so one answer can still be closing while another opens.
        auto *motion = new SpringAnimation(this);
        motion->setSpring(standardSpring());
        // The value runs between 0 for closed and 1 for open. The chevron takes it as it is, while
        // the opacity is held to its valid range: a step of 1.04 would turn the chevron slightly
        // past its end and leave the answer at opacity 1.
        connect(motion, &QVariantAnimation::valueChanged, this, [chevron, fade](const QVariant &value) {
            const qreal amount = value.toReal();
            chevron->setTurn(amount);
            fade->setOpacity(std::clamp(amount, 0.0, 1.0));
        });
        // Hiding waits for the end of the animation so that the answer can fade out first. The
        // signal also comes after an opening, so the handler asks m_open for the current state and
        // leaves an open answer alone.
        connect(motion, &QAbstractAnimation::finished, this, [this, index, answer] {
            if (!isOpen(index))
                answer->hide();
        });
        connect(question, &QAbstractButton::clicked, this, [this, index] { toggle(index); });
        // Exactly one entry is appended per pass, which keeps its position in m_entries equal to
        // the index captured by the handlers above.
        m_entries.append(Entry{question, answer, chevron, motion});
    }
    return card;
}

// Lays out one row per shortcut, keys on the left and action on the right. The rows only inform:
// nothing is connected to them, and the shortcuts themselves are not handled here.
QWidget *HelpCenterView::makeShortcutCard()
{
    namespace d = help_center_view_detail;
    auto *card = new SheetPanel(18, [] { return themeControlBackground(); });
    m_shortcutCard = card;
    auto *stack = new QVBoxLayout(card);
    stack->setContentsMargins(16, 8, 16, 8);
    stack->setSpacing(0);
    const QList<Shortcut> rows = shortcuts();
    for (int index = 0; index < rows.size(); ++index) {
        if (index > 0)
            stack->addWidget(new SheetDivider);
        auto *row = new QWidget;
        row->setObjectName(u"shortcut-%1"_s.arg(index));
        auto *layout = new QHBoxLayout(row);
        layout->setContentsMargins(0, 6, 0, 6);
        layout->setSpacing(12);
        auto *keysColumn = new QWidget;
        // A column of one width for every row lines up the actions: each starts at 96 + 12 = 108
        // points from the row's left edge, however wide its key plate is.
        keysColumn->setFixedWidth(96);
        auto *keysLayout = new QHBoxLayout(keysColumn);
        keysLayout->setContentsMargins(0, 0, 0, 0);
        keysLayout->addWidget(new d::KeysPlate(rows.at(index).keys), 0, Qt::AlignLeft | Qt::AlignVCenter);
        layout->addWidget(keysColumn);
        layout->addWidget(d::text(TextStyle{13.5, FontWeight::regular}, d::secondary(), rows.at(index).action), 1);
        stack->addWidget(row);
    }
    return card;
}

// Gives null for an index outside the list, negative ones included, so callers need to check the
// result.
QAbstractButton *HelpCenterView::questionButton(int index) const
{
    return index >= 0 && index < m_entries.size() ? m_entries.at(index).question : nullptr;
}

SheetText *HelpCenterView::answerLabel(int index) const
{
    return index >= 0 && index < m_entries.size() ? m_entries.at(index).answer : nullptr;
}

// Changes m_open first and starts the spring second, so the finished handler finds the new state.
// An index outside the list is ignored. Other entries are not touched, which is what allows
// several open answers.
void HelpCenterView::toggle(int index)
{
    if (index < 0 || index >= m_entries.size())
        return;
    const Entry &entry = m_entries.at(index);
    // Starts from where the chevron is now and not from an end position. A click while an answer
    // is closing and the chevron stands at 0.4 opens it from 0.4 without a jump.
    const qreal from = entry.chevron->turn();
    // remove() returns true only if the index was in the set, so this one call both tests for an
    // open answer and marks it closed. The answer stays visible here; the finished handler hides
    // it.
    if (m_open.remove(index)) {
        entry.motion->animate(from, 0.0);
        return;
    }
    m_open.insert(index);
    // The answer must be visible before the spring starts, or its fade-in would not be seen. It
    // takes its room in the layout at once, and only the opacity grows gradually.
    entry.answer->show();
    entry.motion->animate(from, 1.0);
}

void HelpCenterView::copyAddress()
{
    QClipboard *clipboard = QGuiApplication::clipboard();
    clipboard->clear();
    // Plain text only: no rich form of the address goes along.
    auto *data = new QMimeData;
    data->setText(supportEmailAddress());
    // The clipboard takes ownership of the data, so it must not be deleted or used here
    // afterwards.
    clipboard->setMimeData(data);
    setCopied(true);
    // The reset is scheduled on the shared clock, 1600 ms ahead, so the method returns at once
    // with the button reading "Copied".
    m_copyResets.push_back(Clock::shared().callAfter(kCopiedDuration, this, [this] { setCopied(false); }));
}

// Sets the flag and the button's words together so that copied() agrees with what is shown. It
// takes the wanted state and does not flip the current one, so repeated calls with the same value
// end in the same place.
void HelpCenterView::setCopied(bool copied)
{
    m_copied = copied;
    m_copyButton->setText(copied ? bilingualText(u"已复制"_s, u"Copied"_s) : bilingualText(u"复制"_s, u"Copy"_s));
}

} // namespace pelko
