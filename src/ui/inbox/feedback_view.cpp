/*
 * Runs the feedback form from first showing to thank-you page. The first show event restores the
 * stored draft; after that each edit passes through noteDraft, which saves only real changes under
 * the owner fixed at that time. send() checks the fields, takes a snapshot of the report and hands
 * it to runSend, whose result comes back through sendFinished. Pictures from file dialogs, the
 * clipboard and Ctrl+V all meet in importImages and are prepared one by one in runImport. Both
 * coroutines hold the form by QPointer, since it may close while they wait.
 */
#include "ui/inbox/feedback_view.h"

#include "account/account_store.h"
#include "core/bilingual_text.h"
#include "core/detached_task.h"
#include "core/grapheme_text.h"
#include "core/localized_text.h"
#include "core/snackbar_center.h"
#include "platform/api_base_url.h"
#include "ui/inbox/feedback_labels.h"
#include "ui/inbox/feedback_parts.h"
#include "ui/inbox/feedback_screenshots.h"
#include "ui/kit/appearance.h"
#include "ui/kit/button_styles.h"
#include "ui/kit/file_dialog_choice.h"
#include "ui/kit/press_bounce.h"
#include "ui/kit/shape_effect.h"
#include "ui/kit/sheet_icon_button.h"
#include "ui/kit/spring.h"
#include "ui/kit/status_badge.h"
#include "ui/kit/styled_button.h"
#include "ui/kit/symbol_icon.h"
#include "ui/kit/theme_colors.h"
#include "ui/onboarding/pelko_loader.h"

#include <QApplication>
#include <QClipboard>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QJsonArray>
#include <QKeyEvent>
#include <QMimeData>
#include <QMimeDatabase>
#include <QPainter>
#include <QShowEvent>
#include <QStandardPaths>
#include <QStackedLayout>
#include <QVBoxLayout>
#include <algorithm>

using namespace Qt::StringLiterals;

namespace pelko {

namespace feedback_view_detail {

constexpr qreal kPadding = 24;
constexpr TextStyle kSectionLabel{13, FontWeight::semibold};

// Returns a function and not a colour, so whoever holds it can ask again after the theme has
// changed.
ColorSource secondary()
{
    return [] { return secondaryTextColor(); };
}

ColorSource primary()
{
    return [] { return primaryTextColor(); };
}

SheetText *text(const QString &value, TextStyle style, ColorSource color, QWidget *parent = nullptr)
{
    auto *label = new SheetText(style, std::move(color), parent);
    label->setPlainText(value);
    return label;
}

QVBoxLayout *column(QWidget *owner, int spacing)
{
    auto *layout = new QVBoxLayout(owner);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(spacing);
    return layout;
}

// A symbol of the text's size in front of the wrapping text, aligned to its first line.
QWidget *symbolRow(const QString &symbol, qreal size, SheetText *label, ColorSource color)
{
    auto *row = new QWidget;
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(6);
    auto *mark = new SheetSymbol(symbol, size, std::move(color));
    // The box is 4 pixels larger than the symbol, so a size of 12 gives 16 x 16.
    mark->setFixedSize(int(size) + 4, int(size) + 4);
    layout->addWidget(mark, 0, Qt::AlignTop);
    layout->addWidget(label, 1);
    return row;
}

// The thank-you heart: the filled heart in a circle, in the brand colour.
class Heart final : public QWidget
{
public:
    explicit Heart(QWidget *parent = nullptr) : QWidget(parent)
    {
        setFixedSize(56, 56);
        repaintOnColorChange(this);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        paintSymbol(painter, QRectF(rect()), u"heart.circle.fill"_s, themeBrandColor().color());
    }
};

QString sendTitle()
{
    return bilingualText(u"发送反馈"_s, u"Send Feedback"_s);
}

// The success of a send brings the thank-you page in on a spring of its own.
const Spring &thanksSpring()
{
    // Made on the first call and kept for the rest of the program, so the returned reference stays
    // valid.
    static const Spring spring = Spring::fromResponse(0.48, 0.84);
    return spring;
}

// Local files on the clipboard that are images, by their content type.
QStringList clipboardImageFiles(const QMimeData *data)
{
    // Web addresses and files of other types are passed over: a copied text file together with a
    // PNG yields only the PNG. An empty list tells pasteImages to look for raw image data instead.
    QStringList paths;
    if (!data)
        return paths;
    const QList<QUrl> urls = data->urls();
    for (const QUrl &url : urls) {
        if (url.isLocalFile()
            && QMimeDatabase().mimeTypeForFile(url.toLocalFile()).name().startsWith(u"image/"_s))
            paths.append(url.toLocalFile());
    }
    return paths;
}

QString unusableNotice(int count)
{
    const QString number = QString::number(count);
    return bilingualCountText(count, u"有 "_s + number + u" 张图片用不了，换一张试试。"_s,
                              u"1 image couldn’t be used. Try another."_s,
                              LocalizedText(u"%@ images couldn’t be used. Try others."_s, {number}));
}

// The text trimmed and cut to `limit` characters; nothing when no text is left.
std::optional<QString> trimmedField(const QString &text, qsizetype limit)
{
    // Two spaces, "abc" and a limit of 2 give "ab"; spaces alone give nothing, and reportBody then
    // leaves the key out.
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty())
        return std::nullopt;
    return graphemePrefix(trimmed, limit);
}

} // namespace feedback_view_detail

// The default screen is set before makeForm runs, because makeForm hands it to the picker. The
// account may be null; the form can then be filled in but not sent.
FeedbackView::FeedbackView(AccountStore *account, std::function<void()> onClose, QWidget *parent)
    : SheetPage([this] { closeKeepingDraft(); }, [] { return themeWindowBackground(); }, parent)
    , m_account(account)
    , m_onClose(std::move(onClose))
    , m_screen(feedbackScreenTitles().constFirst())
{
    setObjectName(u"FeedbackView"_s);
    setFixedWidth(kSize.width());
    setMaximumHeight(kSize.height());
    resize(kSize);
    auto *layout = feedback_view_detail::column(this, 0);
    const int padding = int(feedback_view_detail::kPadding);
    layout->setContentsMargins(padding, padding, padding, padding);
    layout->addWidget(makeHeader());
    layout->addSpacing(18);

    auto *content = new QWidget;
    m_pages = new QStackedLayout(content);
    m_pages->setContentsMargins(0, 0, 0, 0);
    auto *scroll = new SheetScrollArea;
    scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setContent(makeForm());
    m_formPage = scroll;
    // A stacked layout shows the first page added to it, so the form has to go in before the
    // thank-you page.
    m_pages->addWidget(scroll);
    m_thankYouPage = makeThankYouPage();
    m_pages->addWidget(m_thankYouPage);
    layout->addWidget(content, 1);

    if (m_account)
        connect(m_account, &AccountStore::userChanged, this, &FeedbackView::updateSendButton);
    // These calls fill the labels made with empty text and set what is visible at the start. They
    // use widgets that makeForm creates, so they can only come after it.
    updateCategoryTexts();
    updateReproduction(false);
    updateHints();
    updateSendButton();
    setError(std::nullopt);
}

FeedbackView::~FeedbackView() = default;

QWidget *FeedbackView::makeHeader()
{
    using namespace feedback_view_detail;
    auto *header = new QWidget;
    auto *row = new QHBoxLayout(header);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(12);
    auto *titles = new QWidget;
    auto *stack = column(titles, 4);
    stack->addWidget(text(sendTitle(), {24, FontWeight::bold}, primary()));
    stack->addWidget(text(bilingualText(u"谢谢你帮 Pelko 变得更好！遇到问题、有想法，都可以随时告诉我们。"_s,
                                        u"Thanks for helping make Pelko better! Tell us about anything that’s "
                                        u"bugging you or any idea you have."_s),
                          {14, FontWeight::regular}, secondary()));
    row->addWidget(titles, 1, Qt::AlignTop);
    m_close = new SheetIconButton(u"xmark"_s, sheetCloseLabel(), [this] { closeKeepingDraft(); }, nullptr, 30);
    row->addWidget(m_close, 0, Qt::AlignTop);
    return header;
}

// Hands the new label and editor back through the two pointers. The title passes an empty text,
// and updateCategoryTexts later sets both the label and the accessible name.
QWidget *FeedbackView::makeLabelledField(SheetText **label, FeedbackTextEdit **edit, const QString &labelText)
{
    using namespace feedback_view_detail;
    auto *field = new QWidget;
    auto *layout = column(field, 8);
    *label = text(labelText, kSectionLabel, secondary());
    layout->addWidget(*label);
    *edit = new FeedbackTextEdit(1, 4);
    // The field is announced by the label above it.
    (*edit)->setAccessibleName(labelText);
    layout->addWidget(new FeedbackFieldPanel(*edit, QMargins(14, 12, 14, 12)));
    connect(*edit, &QPlainTextEdit::textChanged, this, &FeedbackView::textEdited);
    return field;
}

QWidget *FeedbackView::makeForm()
{
    using namespace feedback_view_detail;
    auto *form = new QWidget;
    auto *layout = column(form, 18);
    layout->setContentsMargins(0, 0, 0, 20);

    // Type.
    auto *type = new QWidget;
    auto *typeColumn = column(type, 10);
    m_typeLabel = text(bilingualText(u"反馈类型"_s, u"Type"_s), kSectionLabel, secondary());
    typeColumn->addWidget(m_typeLabel);
    auto *large = new QHBoxLayout;
    large->setSpacing(10);
    auto *small = new QHBoxLayout;
    small->setSpacing(8);
    for (FeedbackCategory category : feedback_category::allCases) {
        auto *button = new FeedbackCategoryTile(category);
        button->setSelected(category == m_category);
        connect(button, &QAbstractButton::clicked, this, [this, category] {
            // setCategory returns early for the category already chosen and then leaves the tiles
            // alone, which is why the next step is needed.
            setCategory(category);
            // The chosen tile stays chosen when it is pressed again.
            tile(category)->setSelected(true);
        });
        m_tiles.append(button);
        (hasLargeTile(category) ? large : small)->addWidget(button, 1);
    }
    typeColumn->addLayout(large);
    typeColumn->addLayout(small);
    layout->addWidget(type);

    // Related screen.
    auto *screen = new QWidget;
    auto *screenColumn = column(screen, 8);
    // Stays empty until updateCategoryTexts words it for the category, as do the labels of title
    // and detail.
    m_screenLabel = text(QString(), kSectionLabel, secondary());
    screenColumn->addWidget(m_screenLabel);
    m_screenPicker = new FeedbackScreenPicker;
    m_screenPicker->setSelection(m_screen);
    connect(m_screenPicker, &MenuPickerBase::selectionWritten, this, &FeedbackView::setScreen);
    screenColumn->addWidget(m_screenPicker);
    layout->addWidget(screen);

    // Title.
    auto *title = new QWidget;
    auto *titleColumn = column(title, 6);
    titleColumn->addWidget(makeLabelledField(&m_titleLabel, &m_titleEdit, QString()));
    m_titleHint = new FeedbackHintLine;
    titleColumn->addWidget(m_titleHint);
    layout->addWidget(title);

    // Detail.
    auto *detail = new QWidget;
    auto *detailColumn = column(detail, 8);
    m_detailLabel = text(QString(), kSectionLabel, secondary());
    detailColumn->addWidget(m_detailLabel);
    m_detailEdit = new FeedbackTextEdit(0, 0);
    // The editor scrolls inside its panel; the panel keeps the least height the form gives it.
    m_detailEdit->setFixedHeight(kDetailMinHeight - 20);
    // The margins of 10 above and 10 below make up for the 20 taken off the editor's height, so
    // both together fill kDetailMinHeight.
    auto *detailPanel = new FeedbackFieldPanel(m_detailEdit, QMargins(10, 10, 10, 10));
    detailPanel->setMinimumHeight(kDetailMinHeight);
    connect(m_detailEdit, &QPlainTextEdit::textChanged, this, &FeedbackView::textEdited);
    detailColumn->addWidget(detailPanel);
    m_detailHint = new FeedbackHintLine;
    detailColumn->addWidget(m_detailHint);
    layout->addWidget(detail);

    // Reproduction, for problems only.
    m_reproToggle = new StyledButton(std::make_unique<PlainBounceStyle>());
    {
        auto *face = new QWidget;
        auto *faceRow = new QHBoxLayout(face);
        faceRow->setContentsMargins(0, 0, 0, 0);
        faceRow->setSpacing(6);
        auto *chevron = new SheetSymbol(u"chevron.down"_s, 12, [] { return themeBrandColor(); });
        // updateReproduction finds the symbol and the label by these object names, so a name
        // changed here has to change there too.
        chevron->setObjectName(u"chevron"_s);
        chevron->setFixedSize(14, 14);
        faceRow->addWidget(chevron);
        auto *label = text(QString(), {14, FontWeight::medium}, [] { return themeBrandColor(); });
        label->setObjectName(u"label"_s);
        label->setWordWrap(false);
        // Inside a button a label would take the button's text colour.
        label->setForegroundRole(QPalette::WindowText);
        faceRow->addWidget(label);
        faceRow->addStretch(1);
        m_reproToggle->setContent(face);
    }
    connect(m_reproToggle, &QAbstractButton::clicked, this, [this] { setShowMore(!m_showMore); });
    layout->addWidget(m_reproToggle, 0, Qt::AlignLeft);
    m_reproBlock = new QWidget;
    auto *repro = column(m_reproBlock, 18);
    // The labels of these three fields keep their text, so the pointers are not stored.
    SheetText *ignored = nullptr;
    repro->addWidget(makeLabelledField(&ignored, &m_stepsEdit, bilingualText(u"复现步骤"_s, u"Steps"_s)));
    m_stepsEdit->setPlaceholderText(bilingualText(u"1. 打开… 2. 点… 3. …"_s, u"1. Open… 2. Tap… 3. …"_s));
    repro->addWidget(makeLabelledField(&ignored, &m_expectedEdit, bilingualText(u"期望结果"_s, u"Expected"_s)));
    m_expectedEdit->setPlaceholderText(bilingualText(u"本来应该…"_s, u"It should…"_s));
    repro->addWidget(makeLabelledField(&ignored, &m_actualEdit, bilingualText(u"实际结果"_s, u"Actual"_s)));
    m_actualEdit->setPlaceholderText(bilingualText(u"结果却…"_s, u"Instead it…"_s));
    m_reproMotion = new SpringAnimation(this);
    m_reproMotion->setSpring(standardSpring());
    // The motion moves only the maximum height: the block is cut down to the current value and the
    // rest of the form moves along with it.
    connect(m_reproMotion, &QVariantAnimation::valueChanged, this,
            [this](const QVariant &value) { m_reproBlock->setMaximumHeight(value.toInt()); });
    // At the end the unanimated call lifts the height limit or hides the block, depending on the
    // state at that moment.
    connect(m_reproMotion, &QAbstractAnimation::finished, this, [this] { updateReproduction(false); });
    layout->addWidget(m_reproBlock);

    m_screenshots = new FeedbackScreenshotSection;
    connect(m_screenshots, &FeedbackScreenshotSection::removeRequested, this, &FeedbackView::removeImage);
    connect(m_screenshots, &FeedbackScreenshotSection::photosRequested, this, [this] {
        chooseFiles(QStandardPaths::writableLocation(QStandardPaths::PicturesLocation), true);
    });
    // The empty folder leaves the dialog's starting place to Qt.
    connect(m_screenshots, &FeedbackScreenshotSection::fileRequested, this, [this] { chooseFiles(QString(), false); });
    connect(m_screenshots, &FeedbackScreenshotSection::pasteRequested, this, [this] { pasteImages(); });
    layout->addWidget(m_screenshots);

    // Privacy.
    layout->addWidget(symbolRow(u"lock.shield"_s, 12,
                                text(bilingualText(u"反馈会发送给 Pelko 团队，不会附带你的姓名、邮箱、录音或笔记。"
                                                   u"请勿填写密码、验证码、私人录音内容等敏感信息。"_s,
                                                   u"Feedback goes to the Pelko team without your name, email, "
                                                   u"recordings or notes. Please don’t include passwords, codes or "
                                                   u"private recording content."_s),
                                     {12, FontWeight::regular}, secondary()),
                                secondary()));
    layout->addWidget(text(bilingualText(u"会一起发送：选的页面、设备平台、App 版本、系统版本。"_s,
                                         u"Also sent: selected screen, device platform, app version and system "
                                         u"version."_s),
                           {12, FontWeight::regular}, secondary()));

    // The one error line.
    const ColorSource red = [] { return dangerColor(); };
    m_errorText = text(QString(), {13, FontWeight::regular}, red);
    m_errorRow = symbolRow(u"exclamationmark.circle"_s, 13, m_errorText, red);
    layout->addWidget(m_errorRow);

    m_signInNote = text(bilingualText(u"登录后才能发送反馈（用来防止滥用；反馈记录不会保存你的账户信息）。"_s,
                                      u"Sign in to send feedback (to prevent abuse; your account isn’t stored with "
                                      u"the feedback)."_s),
                        {13, FontWeight::regular}, [] { return systemOrangeColor(); });
    layout->addWidget(m_signInNote);

    // Send.
    m_sendButton = new StyledButton(std::make_unique<PrimaryButtonStyle>());
    {
        auto *face = new QWidget;
        auto *faceRow = new QHBoxLayout(face);
        faceRow->setContentsMargins(0, 0, 0, 0);
        faceRow->setSpacing(8);
        faceRow->addStretch(1);
        // Loader and label share the button's face, with a stretch on either side to keep them
        // centred whether or not the loader shows.
        m_sendLoader = new PelkoLoader(18);
        m_sendLoader->setTint(QColor(Qt::white));
        faceRow->addWidget(m_sendLoader);
        m_sendLabel = text(QString(), {14, FontWeight::semibold}, [] { return themeOnBrandColor(); });
        m_sendLabel->setWordWrap(false);
        m_sendLabel->setForegroundRole(QPalette::WindowText);
        faceRow->addWidget(m_sendLabel);
        faceRow->addStretch(1);
        m_sendButton->setContent(face);
    }
    m_sendButton->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    connect(m_sendButton, &QAbstractButton::clicked, this, &FeedbackView::send);
    layout->addWidget(m_sendButton);
    layout->addStretch(1);
    return form;
}

// Built together with the form, so setSent only has to switch pages and start the motions.
QWidget *FeedbackView::makeThankYouPage()
{
    using namespace feedback_view_detail;
    auto *page = new QWidget;
    auto *layout = column(page, 14);
    layout->setContentsMargins(0, 0, 0, 40);
    layout->addStretch(1);
    m_heart = new Heart;
    m_heartBounce = new TapBounce(m_heart);
    layout->addWidget(m_heart, 0, Qt::AlignHCenter);
    auto *title = text(bilingualText(u"感谢您的反馈！"_s, u"Thank you for your feedback!"_s), {22, FontWeight::bold},
                       primary());
    title->setAlignment(Qt::AlignHCenter);
    layout->addWidget(title);
    auto *body = text(bilingualText(u"我们已经收到了，会认真看每一条，并用它来改进 Pelko。"_s,
                                    u"We’ve got it. We read every message and use it to make Pelko better."_s),
                      {14, FontWeight::regular}, secondary());
    body->setAlignment(Qt::AlignHCenter);
    layout->addWidget(body);
    layout->addSpacing(6);
    m_doneButton = new StyledButton(std::make_unique<PrimaryButtonStyle>(), bilingualText(u"完成"_s, u"Done"_s));
    m_doneButton->setFixedWidth(160);
    connect(m_doneButton, &QAbstractButton::clicked, this, [this] {
        if (m_onClose)
            m_onClose();
    });
    layout->addWidget(m_doneButton, 0, Qt::AlignHCenter);
    layout->addStretch(1);
    m_entrance = new SpringAnimation(this);
    m_entrance->setSpring(feedback_view_detail::thanksSpring());
    // m_thankYouPage is still unset while this runs. The handler reads it only when the motion
    // moves, which setSent starts after construction.
    connect(m_entrance, &QVariantAnimation::valueChanged, this, [this](const QVariant &value) {
        const qreal progress = value.toReal();
        ShapeEffect *effect = ShapeEffect::of(m_thankYouPage);
        effect->setScale(0.9 + 0.1 * progress);
        // The spring may go past 1. The scale can follow for a moment, but the opacity is held
        // within 0 to 1.
        effect->setOpacity(std::clamp(progress, 0.0, 1.0));
    });
    return page;
}

void FeedbackView::setCategory(FeedbackCategory category)
{
    if (category == m_category)
        return;
    // The new value is stored first, because the updates below and the draft read m_category and
    // not the argument.
    m_category = category;
    for (FeedbackCategoryTile *tile : std::as_const(m_tiles))
        tile->setSelected(tile->category() == category);
    updateCategoryTexts();
    // Animated only for a choice made on screen; while a draft is being filled in, the block jumps
    // straight to its state.
    updateReproduction(isVisible() && !m_filling);
    noteDraft();
}

FeedbackCategoryTile *FeedbackView::tile(FeedbackCategory category) const
{
    for (FeedbackCategoryTile *tile : m_tiles) {
        if (tile->category() == category)
            return tile;
    }
    // Not reached for the categories in allCases, as makeForm gives each of them a tile. The click
    // handler there relies on that and uses the result without a check.
    return nullptr;
}

void FeedbackView::setScreen(const QString &screen)
{
    m_screen = screen;
    m_screenPicker->setSelection(screen);
    // There is no early return for an unchanged screen; noteDraft compares the whole draft and
    // saves nothing when it is the same.
    noteDraft();
}

// The open state is not part of the draft. restoreDraft works it out again from whether one of the
// three fields has text.
void FeedbackView::setShowMore(bool showMore)
{
    if (showMore == m_showMore)
        return;
    m_showMore = showMore;
    updateReproduction(isVisible() && !m_filling);
}

void FeedbackView::setSending(bool sending)
{
    m_sending = sending;
    updateSendButton();
}

void FeedbackView::setError(const std::optional<QString> &error)
{
    m_error = error;
    // Every new message starts out as an ordinary one, so whoever shows an image notice has to set
    // this flag after the call.
    m_errorIsImageNotice = false;
    m_errorText->setPlainText(error.value_or(QString()));
    m_errorRow->setVisible(error.has_value());
    updateSendButton();
}

void FeedbackView::setSent()
{
    // A second call must not restart the entrance or schedule another heartbeat.
    if (m_sent)
        return;
    m_sent = true;
    m_pages->setCurrentWidget(m_thankYouPage);
    if (isVisible()) {
        ShapeEffect *effect = ShapeEffect::of(m_thankYouPage);
        // Set before the motion begins, so the page does not flash at full size for a moment.
        // Halfway through, the scale is 0.9 + 0.1 * 0.5 = 0.95.
        effect->setScale(0.9);
        effect->setOpacity(0);
        m_entrance->animate(0.0, 1.0);
    }
    m_heartCall = Clock::shared().callAfter(kHeartDelay, this, [this] {
        // The counter goes up first, so the trigger gets a value it has not been given before.
        ++m_heartBeat;
        m_heartBounce->setTrigger(m_heartBeat);
    });
}

FeedbackDraft FeedbackView::currentDraft() const
{
    // The order must match the members of FeedbackDraft: all the values are strings, so two
    // swapped ones would still compile and end up in the wrong fields.
    return {toRaw(m_category),
            m_screen,
            m_titleEdit->toPlainText(),
            m_detailEdit->toPlainText(),
            m_stepsEdit->toPlainText(),
            m_expectedEdit->toPlainText(),
            m_actualEdit->toPlainText()};
}

// An empty result stands for nobody signed in; it is passed on to load, save and remove like any
// owner.
std::optional<QString> FeedbackView::currentOwner() const
{
    if (m_account && m_account->user())
        return m_account->user()->id;
    return std::nullopt;
}

void FeedbackView::restoreDraft()
{
    // Show events come again each time the form reappears. Without this check a later one would
    // put the stored draft over what is in the fields.
    if (m_restored)
        return;
    // The owner is fixed here for the life of the form, so signing in or out meanwhile does not
    // move the draft to another owner.
    m_draftOwner = currentOwner();
    if (const std::optional<FeedbackDraft> draft = FeedbackDraft::load(m_draftOwner)) {
        // Filling the fields sets off the same signals as typing. The flag keeps noteDraft quiet
        // and stops the reproduction block from animating.
        m_filling = true;
        if (const auto category = feedbackCategoryFromRaw(draft->category))
            setCategory(*category);
        // Titles depend on the language: a draft saved with the Chinese title for Search does not
        // match the English list, and the default screen then stays.
        if (feedbackScreenTitles().contains(draft->screen))
            setScreen(draft->screen);
        m_titleEdit->setPlainText(draft->title);
        m_detailEdit->setPlainText(draft->detail);
        m_stepsEdit->setPlainText(draft->steps);
        m_expectedEdit->setPlainText(draft->expected);
        m_actualEdit->setPlainText(draft->actual);
        if (!draft->steps.isEmpty() || !draft->expected.isEmpty() || !draft->actual.isEmpty())
            setShowMore(true);
        m_filling = false;
    }
    // The restored state becomes the point of comparison, so only a difference from it counts as
    // an edit. m_restored is set last and opens the way for saving.
    m_lastDraft = currentDraft();
    m_restored = true;
}

void FeedbackView::noteDraft()
{
    if (m_filling)
        return;
    const FeedbackDraft draft = currentDraft();
    // Signals that change nothing in the draft, such as choosing the same screen again, end here
    // without a save.
    if (m_lastDraft == draft)
        return;
    m_lastDraft = draft;
    draftChanged(draft);
}

void FeedbackView::draftChanged(const FeedbackDraft &draft)
{
    // Before the restore, a save could put an empty form over the stored draft. After a successful
    // send, it would bring back the draft that has just been removed.
    if (!m_restored || m_sent)
        return;
    FeedbackDraft::save(draft, m_draftOwner);
}

void FeedbackView::closeKeepingDraft()
{
    // Closing while a send is under way still saves the draft, as m_sent is not set yet. runSend
    // removes it if the send succeeds; after a failure it is there for the next time.
    if (hasContent() && !m_sent) {
        FeedbackDraft::save(currentDraft(), m_draftOwner);
        SnackbarCenter::shared().show(bilingualText(u"草稿已保存"_s, u"Draft saved"_s), {}, kDraftToastSeconds);
    }
    if (m_onClose)
        m_onClose();
}

void FeedbackView::discardStoredDraft()
{
    FeedbackDraft::remove(m_draftOwner);
}

QString FeedbackView::sendErrorText(const std::optional<AccountError> &error) const
{
    // Without an account store the general API address is used, and an empty address if there is
    // none. Only the text for a disabled account makes use of it.
    const QUrl base = m_account ? m_account->baseURL() : apiBaseURL().value_or(QUrl());
    return feedbackSendErrorText(error, base);
}

bool FeedbackView::canSend() const
{
    if (!m_account || !m_account->isSignedIn() || m_sending)
        return false;
    const qsizetype title = feedbackLength(m_titleEdit->toPlainText());
    const qsizetype detail = feedbackLength(m_detailEdit->toPlainText());
    // Both bounds are allowed lengths, as in feedbackLengthHint, so the fields pass exactly when
    // neither hint would show.
    return title >= kTitleMin && title <= kTitleMax && detail >= kDetailMin && detail <= kDetailMax;
}

QJsonObject FeedbackView::reportBody() const
{
    // Title and description are trimmed but not cut, because canSend has already held their
    // trimmed length to the limits. The screen has no such check and is cut here.
    QJsonObject body{
        {u"category"_s, toRaw(m_category)},
        {u"title"_s, m_titleEdit->toPlainText().trimmed()},
        {u"description"_s, m_detailEdit->toPlainText().trimmed()},
        {u"screen"_s, graphemePrefix(m_screen, kScreenMax)},
        // Where the report truly comes from; the form says that the platform and system version are sent.
        {u"platform"_s, u"linux"_s},
        {u"app_version"_s, feedbackAppVersion()},
        {u"os_version"_s, feedbackOSVersion()},
    };
    // The body carries the pictures twice over: the full list under one key and its first entry
    // alone under the other. Without pictures both keys are absent.
    if (!m_images.isEmpty()) {
        QJsonArray encoded;
        for (const FeedbackImage &image : m_images)
            encoded.append(QString::fromLatin1(image.jpeg.toBase64()));
        body.insert(u"images_base64"_s, encoded);
        body.insert(u"image_base64"_s, encoded.first());
    }
    // The three fields keep their text when the category changes away from bug, so the category
    // decides here and not whether they are empty.
    if (m_category == FeedbackCategory::bug) {
        const std::array<std::tuple<QString, FeedbackTextEdit *, qsizetype>, 3> fields{{
            {u"steps"_s, m_stepsEdit, kStepsMax},
            {u"expected"_s, m_expectedEdit, kResultMax},
            {u"actual"_s, m_actualEdit, kResultMax},
        }};
        for (const auto &[key, edit, limit] : fields) {
            // A field with only white space is left out of the body instead of being sent as an
            // empty string. A longer text is cut to its limit, as these fields have no length
            // hint.
            if (const std::optional<QString> value = feedback_view_detail::trimmedField(edit->toPlainText(), limit))
                body.insert(key, *value);
        }
    }
    return body;
}

void FeedbackView::send()
{
    // Set before the hints are refreshed, so that a field that is too short turns red with this
    // very press. It stays set, and later hints follow it too.
    m_triedSend = true;
    updateHints();
    if (!canSend()) {
        setError(bilingualText(u"上面标红的地方再多写几个字就可以发送啦。"_s,
                               u"Just add a few more words where it’s marked in red, then send."_s));
        return;
    }
    // The body is built before the wait begins, so typing during the send does not alter what goes
    // out.
    const QJsonObject body = reportBody();
    setSending(true);
    setError(std::nullopt);
    runDetached(runSend(this, m_account, body, m_draftOwner));
}

// Takes its arguments by value, because the coroutine lives on after send() has returned and
// references to the caller's data could dangle. The two QPointers turn null when their objects are
// destroyed.
QCoro::Task<> FeedbackView::runSend(QPointer<FeedbackView> view, QPointer<AccountStore> account, QJsonObject body,
                                    std::optional<QString> owner)
{
    // This result stands if the account store is gone before the send starts; the user is then
    // asked to sign in again.
    AccountDone result = std::unexpected(AccountError(AccountError::unauthorized));
    if (account)
        result = co_await account->sendFeedback(body);
    // The form may be gone by now; the draft it left behind on closing is still this report's.
    if (result)
        FeedbackDraft::remove(owner);
    if (view)
        view->sendFinished(result);
}

void FeedbackView::sendFinished(const AccountDone &result)
{
    if (result) {
        discardStoredDraft();
        setSent();
    } else {
        // The fields are left as they are, so the same text can be sent again with the button,
        // which now reads Try Again.
        setError(sendErrorText(result.error()));
    }
    // Comes last for both outcomes; on failure it makes the button usable again.
    setSending(false);
}

void FeedbackView::importImages(QList<FeedbackImageSource> sources)
{
    // With no place left the call does nothing, so the loader does not appear for an import that
    // could add no picture.
    if (sources.isEmpty() || m_images.size() >= kImageLimit)
        return;
    m_loadingImages = true;
    m_screenshots->setLoading(true);
    runDetached(runImport(this, std::move(sources)));
}

// Handles the sources one after another, so pictures appear in the order given. After each wait
// the form is checked again, as it may have been destroyed meanwhile.
QCoro::Task<> FeedbackView::runImport(QPointer<FeedbackView> view, QList<FeedbackImageSource> sources)
{
    int unusable = 0;
    for (const FeedbackImageSource &source : std::as_const(sources)) {
        // Checked before every source, since the number of pictures can change during a wait.
        // Leaving the loop here still goes on to the closing steps below.
        if (!view || view->m_images.size() >= kImageLimit)
            break;
        const std::optional<QByteArray> bytes = co_await source();
        if (!view)
            co_return;
        if (!bytes) {
            // A source that cannot be read or prepared is counted and passed over. Of three
            // sources with one broken, two pictures go in and the notice speaks of one.
            ++unusable;
            continue;
        }
        std::optional<FeedbackImage> image = co_await FeedbackImage::prepareInBackground(*bytes);
        if (!view)
            co_return;
        if (!image) {
            ++unusable;
            continue;
        }
        view->m_images.append(std::move(*image));
        // Shown as soon as it is ready, so the user sees progress before the whole batch is done.
        view->showImages(true);
    }
    if (!view)
        co_return;
    // Reached whether the pictures worked or not; otherwise the loader would stay and Ctrl+V would
    // keep being turned down.
    view->m_loadingImages = false;
    view->m_screenshots->setLoading(false);
    if (unusable > 0) {
        view->setError(feedback_view_detail::unusableNotice(unusable));
        // Must follow setError, which clears the flag. With the flag set, a later import without
        // failures or the removal of a picture takes the notice away, while a send error would
        // stay.
        view->m_errorIsImageNotice = true;
    } else if (view->m_errorIsImageNotice) {
        // The images that could not be used are behind the user once others went in.
        view->setError(std::nullopt);
    }
}

void FeedbackView::importFiles(const QStringList &paths)
{
    QList<FeedbackImageSource> sources;
    // Only as many paths as there are free places are taken, from the front: with two places left
    // and five files chosen, the first two go in.
    for (const QString &path : paths.first(std::min<qsizetype>(paths.size(), kImageLimit - m_images.size())))
        sources.append(feedbackFileSource(path));
    importImages(std::move(sources));
}

void FeedbackView::chooseFiles(const QString &folder, bool photos)
{
    auto *dialog = new QFileDialog(this, photos ? feedbackPicturesFolderTitle()
                                                : bilingualText(u"选择文件…"_s, u"Choose File…"_s),
                                   folder);
    // open() returns at once, so the dialog has to be on the heap and delete itself after closing.
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setFileMode(QFileDialog::ExistingFiles);
    dialog->setMimeTypeFilters({u"image/png"_s, u"image/jpeg"_s, u"image/heic"_s, u"image/heif"_s,
                                u"image/tiff"_s, u"image/gif"_s, u"image/bmp"_s, u"image/webp"_s});
    // All image types at once rather than one type per filter entry.
    QStringList patterns;
    // Each filter reads like "PNG image (*.png)". The part after the bracket loses its last
    // character and is split at spaces, which leaves the bare patterns to be joined into one
    // filter.
    for (const QString &filter : dialog->nameFilters())
        patterns.append(filter.section(u'(', 1).chopped(1).split(u' ', Qt::SkipEmptyParts));
    // HEIC and HEIF name the same file endings.
    patterns.removeDuplicates();
    dialog->setNameFilter(bilingualText(u"图片"_s, u"Images"_s) + u" ("_s + patterns.join(u' ') + u')');
    onFileDialogClosed(*dialog, this, [this](const QStringList &chosen) {
        if (!chosen.isEmpty())
            importFiles(chosen);
    });
    dialog->open();
}

// Returns true only when pictures were passed on for import. The key handler uses the answer to
// decide whether the key press is used up.
bool FeedbackView::pasteImages()
{
    if (m_images.size() >= kImageLimit)
        return false;
    const QMimeData *data = QGuiApplication::clipboard()->mimeData();
    // Files come before raw data, so several copied files can all go in, while raw data gives a
    // single picture.
    const QStringList files = feedback_view_detail::clipboardImageFiles(data);
    if (!files.isEmpty()) {
        importFiles(files);
        return true;
    }
    if (!pasteboardHasImage(data))
        return false;
    // The clipboard may offer the same picture in several formats. The first one with data is
    // taken and the rest are ignored, so it goes in once.
    for (const QString &format : {u"image/png"_s, u"image/jpeg"_s, u"image/heic"_s, u"image/tiff"_s}) {
        const QByteArray bytes = data->data(format);
        if (!bytes.isEmpty()) {
            importImages({feedbackBytesSource(bytes)});
            return true;
        }
    }
    return false;
}

bool FeedbackView::handlePasteKey(QKeyEvent *event)
{
    // The keypad flag is dropped before the comparison. Control must then be the only modifier, so
    // Ctrl+Shift+V is not taken.
    const Qt::KeyboardModifiers modifiers = event->modifiers() & ~Qt::KeypadModifier;
    if (modifiers != Qt::ControlModifier || event->key() != Qt::Key_V)
        return false;
    // Returning false lets the key press go on to the focused field, so ordinary text is pasted
    // there as usual.
    if (m_sent || m_loadingImages || !pasteboardHasImage())
        return false;
    return pasteImages();
}

bool FeedbackView::eventFilter(QObject *watched, QEvent *event)
{
    // The filter sits on the application and sees the events of all its objects. Objects that are
    // not widgets must be ruled out before the cast, and widgets in other windows keep their own
    // Ctrl+V.
    if (m_pasteMonitor && event->type() == QEvent::KeyPress && watched->isWidgetType()
        && static_cast<QWidget *>(watched)->window() == window())
        return handlePasteKey(static_cast<QKeyEvent *>(event));
    return SheetPage::eventFilter(watched, event);
}

void FeedbackView::removeImage(const QUuid &id)
{
    // An id that is no longer in the list removes nothing.
    m_images.removeIf([&id](const FeedbackImage &image) { return image.id == id; });
    showImages(true);
    if (m_errorIsImageNotice)
        setError(std::nullopt);
}

void FeedbackView::showImages(bool animated)
{
    m_screenshots->setImages(m_images, animated);
}

void FeedbackView::textEdited()
{
    updateHints();
    noteDraft();
}

void FeedbackView::updateCategoryTexts()
{
    // Only the feature category has wording of its own; the other four share the second set of
    // texts.
    const bool feature = m_category == FeedbackCategory::feature;
    m_screenLabel->setPlainText(feature ? bilingualText(u"和哪一页有关（可选）"_s, u"Related screen (optional)"_s)
                                        : bilingualText(u"是在哪一页遇到的"_s, u"Where did it happen?"_s));
    m_titleLabel->setPlainText(feature ? bilingualText(u"想要什么功能"_s, u"What would you like?"_s)
                                       : bilingualText(u"简单说说是什么情况"_s, u"What happened, in short"_s));
    // The picker and the fields are announced by the labels above them, which follow the kind of feedback.
    m_screenPicker->setAccessibleName(m_screenLabel->plainText());
    m_titleEdit->setAccessibleName(m_titleLabel->plainText());
    m_titleEdit->setPlaceholderText(feature
                                        ? bilingualText(u"比如：录音时可以加书签"_s, u"e.g. Bookmarks while recording"_s)
                                        : bilingualText(u"比如：笔记页打字有点卡"_s, u"e.g. Typing in Notes feels laggy"_s));
    m_detailLabel->setPlainText(
        feature ? bilingualText(u"它能帮你做什么（随便写写就好）"_s, u"How would it help you? (anything goes)"_s)
                : bilingualText(u"能多说一点吗？（随便写写就好）"_s, u"Tell us a bit more (anything goes)"_s));
    m_detailEdit->setAccessibleName(m_detailLabel->plainText());
}

void FeedbackView::updateReproduction(bool animated)
{
    const bool bug = m_category == FeedbackCategory::bug;
    m_reproToggle->setVisible(bug);
    // Both lookups depend on the names given in makeForm. findChild returns null on a miss, and
    // the result is used without a check.
    auto *chevron = m_reproToggle->content()->findChild<SheetSymbol *>(u"chevron"_s);
    chevron->setTurn(m_showMore ? 1 : 0);
    m_reproToggle->content()->findChild<SheetText *>(u"label"_s)->setPlainText(
        m_showMore ? bilingualText(u"收起复现信息"_s, u"Hide reproduction details"_s)
                   : bilingualText(u"补充复现步骤（可选）"_s, u"Add steps to reproduce (optional)"_s));
    m_reproToggle->updateGeometry();
    // m_showMore outlives a change of category: going from bug to another kind hides the block,
    // and coming back opens it again with its text.
    const bool open = bug && m_showMore;
    if (!animated) {
        m_reproMotion->stop();
        // The limit left by the motion is lifted, so the fields can grow with their text once the
        // block is open.
        m_reproBlock->setMaximumHeight(QWIDGETSIZE_MAX);
        m_reproBlock->setVisible(open);
        return;
    }
    const int full = m_reproBlock->sizeHint().height();
    // Starts from the present height, so a motion turned round midway goes on from there: closing
    // at 120 pixels runs from 120 to 0, not from the full height.
    const int from = m_reproBlock->isVisible() ? m_reproBlock->height() : 0;
    m_reproBlock->setMaximumHeight(from);
    // Also needed for closing, as the block has to stay visible while it shrinks.
    m_reproBlock->setVisible(true);
    // The motion's end settles the block (shown at full height or hidden) through the finished handler.
    m_reproMotion->animate(from, open ? full : 0);
}

// Runs at every edit of a field and again in send(), where the only thing that may have changed is
// m_triedSend and with it the colour.
void FeedbackView::updateHints()
{
    m_titleHint->setHint(feedbackLengthHint(feedbackLength(m_titleEdit->toPlainText()), kTitleMin, kTitleMax,
                                            m_triedSend));
    m_detailHint->setHint(feedbackLengthHint(feedbackLength(m_detailEdit->toPlainText()), kDetailMin, kDetailMax,
                                             m_triedSend));
}

void FeedbackView::updateSendButton()
{
    const bool signedIn = m_account && m_account->isSignedIn();
    m_signInNote->setVisible(!signedIn);
    // Lengths do not disable the button. A press with text that is too short has to reach send(),
    // which turns the hints red and explains what is missing.
    m_sendButton->setEnabled(signedIn && !m_sending);
    m_sendLoader->setVisible(m_sending);
    m_sendLabel->setPlainText(m_error ? bilingualText(u"重新发送"_s, u"Try Again"_s) : feedback_view_detail::sendTitle());
}

void FeedbackView::showEvent(QShowEvent *event)
{
    SheetPage::showEvent(event);
    // Restored on showing and not in the constructor, so the owner is the user signed in when the
    // form first appears.
    restoreDraft();
    if (!m_pasteMonitor) {
        // Installed on the application because Ctrl+V goes to the focused field first, and a
        // picture has to be caught before that field handles the key.
        qApp->installEventFilter(this);
        m_pasteMonitor = true;
    }
}

void FeedbackView::hideEvent(QHideEvent *event)
{
    SheetPage::hideEvent(event);
    // A hidden form must not take key presses. The flag keeps installing and removing in pairs
    // when show or hide events repeat.
    if (m_pasteMonitor) {
        qApp->removeEventFilter(this);
        m_pasteMonitor = false;
    }
}

} // namespace pelko
