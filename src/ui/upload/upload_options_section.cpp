/*
 * Lays out the upload options as rows and ties each control to the upload page, which holds the
 * values. A control writes the user's choice to the page, and refresh reads everything back and
 * decides which rows are visible, enabled or dimmed. Controls and page must not answer each other
 * in circles, so several updates are skipped when the values already agree. The picker for the
 * translation target is the one control that is replaced during the section's life, because its
 * choices depend on the speech language.
 */
#include "ui/upload/upload_options_section.h"

#include "core/bilingual_text.h"
#include "platform/keychain_store.h"
#include "processing/translation_center.h"
#include "ui/kit/app_font.h"
#include "ui/kit/appearance.h"
#include "ui/kit/elastic_switch.h"
#include "ui/kit/menu_picker_views.h"
#include "ui/kit/plain_text_label.h"
#include "ui/kit/status_badge.h"
#include "ui/kit/theme_colors.h"
#include "ui/upload/upload_view.h"

#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace pelko {

namespace upload_options_section_detail {

// The first string of each option is the code handed to the page, and refresh selects by the
// speech language's raw value. The two must match, or the picker can't show the page's language.
QList<MenuOption> languageOptions()
{
    return {
        {u"zh-CN"_s, bilingualText(u"中文（普通话）"_s, LocalizedText(u"Chinese (Mandarin)"_s))},
        {u"en-US"_s, bilingualText(u"英语"_s, LocalizedText(u"English"_s))},
        {u"ja-JP"_s, bilingualText(u"日语"_s, LocalizedText(u"Japanese"_s))},
        {u"ko-KR"_s, bilingualText(u"韩语"_s, LocalizedText(u"Korean"_s))},
        {u"fr-FR"_s, bilingualText(u"法语"_s, LocalizedText(u"French"_s))},
        {u"nl-NL"_s, bilingualText(u"荷兰语"_s, LocalizedText(u"Dutch"_s))},
        {u"es-ES"_s, bilingualText(u"西班牙语"_s, LocalizedText(u"Spanish"_s))},
        {u"ru-RU"_s, bilingualText(u"俄语"_s, LocalizedText(u"Russian"_s))},
    };
}

// Changes only the look; callers disable the control themselves. An effect already on the widget
// is reused, so repeated refreshes don't create new ones.
void setDimmed(QWidget *widget, bool dimmed)
{
    auto *effect = qobject_cast<QGraphicsOpacityEffect *>(widget->graphicsEffect());
    if (!effect) {
        effect = new QGraphicsOpacityEffect(widget);
        widget->setGraphicsEffect(effect);
    }
    effect->setOpacity(dimmed ? UploadOptionsSection::kDisabledOpacity : 1.0);
    // At full opacity the effect is switched off, so the widget is drawn directly instead of
    // through an off-screen image.
    effect->setEnabled(dimmed);
}

} // namespace upload_options_section_detail

UploadOptionsSection::UploadOptionsSection(UploadView &page, QWidget *parent)
    : QWidget(parent)
    , m_page(page)
    , m_layout(new QVBoxLayout(this))
{
    namespace detail = upload_options_section_detail;
    m_layout->setContentsMargins(0, 0, 0, 0);
    m_layout->setSpacing(0);

    m_titleField = new QLineEdit(this);
    m_titleField->setObjectName(u"uploadTitleField"_s);
    m_titleField->setPlaceholderText(appLocalized(u"留空则由 AI 生成"_s));
    m_titleField->setFixedSize(kControlWidth, 32);
    m_titleField->setFrame(false);
    new AppFontModifier(m_titleField, 13, FontWeight::regular);
    styleTitleField();
    // The style sheet holds fixed colour values, so it has to be written again whenever the
    // appearance changes.
    connect(&Appearance::shared(), &Appearance::colorsChanged, m_titleField, [this] { styleTitleField(); });
    // textEdited fires for the user's edits only, so the setText in refresh isn't sent back to the
    // page.
    connect(m_titleField, &QLineEdit::textEdited, this, [this](const QString &text) { m_page.setTitle(text); });
    addRow(appLocalized(u"标题"_s), m_titleField);

    m_languagePicker = new GlassMenuPicker(detail::languageOptions(), kControlWidth, this);
    connect(m_languagePicker, &GlassMenuPicker::selectionWritten, this,
            [this](const QString &code) { m_page.setSpeechLanguageCode(code); });
    // The label is kept because refresh rewords it when the upload needs no transcription.
    addRow(appLocalized(u"录音语言"_s), m_languagePicker, &m_languageLabel);

    m_enginePicker = new GlassMenuPicker(
        {{u"onDevice"_s, appLocalized(u"设备端（免费）"_s)}, {u"cloud"_s, appLocalized(u"云端 API（付费）"_s)}},
        kControlWidth, this);
    connect(m_enginePicker, &GlassMenuPicker::selectionWritten, this, [this](const QString &code) {
        m_page.setEngine(code == u"cloud"_s ? TranscriptionEngine::cloud : TranscriptionEngine::onDevice);
    });
    m_engineRow = addRow(appLocalized(u"转录方式"_s), m_enginePicker);
    // Rows and hints appear in the order they are added, so each hint must be created right after
    // the row it belongs to.
    m_cloudKeyHint = addHint(systemOrangeColor());
    // Settings has no field for the key or the server: the hint says where they are kept.
    m_cloudKeyHint->setText(appLocalized(u"尚未填写云端转录 API Key。设置里没有填它的地方：Key 存在系统钥匙串的"
                                         u"“transcription.apiKey”项里，服务器地址写在配置文件夹 Pelko/settings.json 的"
                                         u"“transcription.baseURL”里。"_s));

    m_translateSwitch = new ElasticSwitch(QString(), this);
    m_translateSwitch->setAccessibleName(bilingualText(u"翻译转录"_s, LocalizedText(u"Translate Transcript"_s)));
    connect(m_translateSwitch, &ElasticSwitch::toggled, this, [this](bool on) {
        // When refresh sets the switch from the page, both values already agree and nothing is
        // written back.
        if (on != m_page.translate())
            m_page.setTranslate(on);
    });
    // The box has the width of the other controls and pushes the switch to its right edge, which
    // lines it up with them. The row doesn't name a plain box for assistive tools, hence the name
    // set on the switch itself above.
    auto *switchBox = new QWidget(this);
    switchBox->setFixedWidth(kControlWidth);
    auto *switchLayout = new QHBoxLayout(switchBox);
    switchLayout->setContentsMargins(0, 0, 0, 0);
    switchLayout->addStretch();
    switchLayout->addWidget(m_translateSwitch);
    addRow(bilingualText(u"翻译转录"_s, LocalizedText(u"Translate Transcript"_s)), switchBox);

    // Holds the place of the target picker, which refresh creates. Since the box stays, the picker
    // can be replaced without rebuilding the row.
    m_targetBox = new QWidget(this);
    m_targetBox->setFixedWidth(kControlWidth);
    new QHBoxLayout(m_targetBox);
    m_targetBox->layout()->setContentsMargins(0, 0, 0, 0);
    m_targetRow = addRow(bilingualText(u"翻译成"_s, LocalizedText(u"Translate To"_s)), m_targetBox);

    m_summaryPicker = new GlassMenuPicker(
        {{u"recording"_s, bilingualText(u"跟随原文语言"_s, LocalizedText(u"Source language"_s))},
         {u"translation"_s, bilingualText(u"跟随翻译语言"_s, LocalizedText(u"Translation language"_s))}},
        kControlWidth, this);
    connect(m_summaryPicker, &GlassMenuPicker::selectionWritten, this, [this](const QString &code) {
        m_page.setSummarySource(code == u"translation"_s ? SummaryLanguageSource::translation
                                                          : SummaryLanguageSource::recording);
    });
    m_summaryRow = addRow(bilingualText(u"总结语言"_s, LocalizedText(u"Summary Language"_s)), m_summaryPicker);

    m_translationHint = addHint(secondaryTextColor());
    // Must come last: it touches every control built above and creates the target picker.
    refresh();
}

// Adds a row with the label on the left and the control on the right, and moves the control into
// that row. Callers that later hide or dim the whole row keep the returned widget; `labelOut` may
// be null when the label text never changes.
QWidget *UploadOptionsSection::addRow(const QString &label, QWidget *control, QLabel **labelOut)
{
    auto *row = new QWidget(this);
    row->setMinimumHeight(kRowHeight);
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    auto *text = makePlainTextLabel(label, 13, FontWeight::regular, primaryTextColor(), row);
    layout->addWidget(text);
    layout->addStretch();
    control->setParent(row);
    layout->addWidget(control);
    // The control is announced by its row's label (a picker shows only its value, a field only its hint).
    const bool named = qobject_cast<MenuPickerBase *>(control) || qobject_cast<QLineEdit *>(control);
    // A name the control already has is kept.
    if (named && control->accessibleName().isEmpty())
        control->setAccessibleName(label);
    m_layout->addWidget(row);
    if (labelOut)
        *labelOut = text;
    return row;
}

QLabel *UploadOptionsSection::addHint(const AdaptiveColor &color)
{
    auto *hint = makePlainTextLabel(QString(), 11, FontWeight::regular, color, this);
    hint->setWordWrap(true);
    // Pulled up towards the row it explains.
    hint->setContentsMargins(0, 0, 0, 4);
    m_layout->addWidget(hint);
    return hint;
}

void UploadOptionsSection::styleTitleField()
{
    const QColor fill = themeSurfaceColor().color();
    QColor stroke = primaryTextColor().color();
    // The border is the text colour at 8 percent. HexArgb writes that alpha into the style sheet,
    // as 0.08 × 255 ≈ 20, or 14 in hex, while the plain name() used for the text leaves alpha out.
    stroke.setAlphaF(0.08f);
    // The radius of 16 is half the field's fixed height of 32, which makes both ends half circles.
    // The two numbers have to change together.
    m_titleField->setStyleSheet(u"QLineEdit { background: %1; border: 0.5px solid %2; border-radius: 16px; "
                                "padding: 0 12px; color: %3; }"_s.arg(fill.name(QColor::HexArgb),
                                                                       stroke.name(QColor::HexArgb),
                                                                       primaryTextColor().color().name()));
}

// Replaces the picker only when there is none yet or the speech language has changed: going from
// zh-CN to en-US rebuilds it, editing the title doesn't. Rebuilding each time could also delete
// the picker while its own signal is being handled, should the page refresh in answer to a choice.
void UploadOptionsSection::rebuildTargetPicker()
{
    if (m_targetPicker && m_targetPickerLanguage == m_page.speechLanguage())
        return;
    // Deleting the old picker also takes it out of the box's layout and ends its connection, so
    // the new one has to be connected again below.
    delete m_targetPicker;
    m_targetPickerLanguage = m_page.speechLanguage();
    m_targetPicker = new TranslationLanguagePicker(m_page.speechLanguage().translationTargets(), kControlWidth, false,
                                                   m_targetBox);
    m_targetBox->layout()->addWidget(m_targetPicker);
    connect(m_targetPicker, &TranslationLanguagePicker::selectionWritten, this,
            [this](const QString &code) { m_page.setTargetCode(code); });
}

// Joins two sentences with nothing between them. Chinese needs no space there, so the English text
// of the AI sentence brings its own at the front.
QString UploadOptionsSection::translationHintText(const QString &targetName, bool usesAI)
{
    const QString first = appLocalized(CatalogueKey(u"逐句译文显示在原文下方，翻成%@。"_s, {targetName}));
    const QString second =
        usesAI ? bilingualText(u"使用 AI 翻译，没有网络时自动改用系统翻译。"_s,
                               LocalizedText(u" Translated by AI; the system translation takes over when offline."_s))
               : appLocalized(u"使用系统翻译（免费、离线），翻译失败不影响转录和总结。"_s);
    return first + second;
}

// Brings each control in line with the page. It may run at any time and as often as needed, since
// it takes all values from the page, the keychain and the translation engine in use.
void UploadOptionsSection::refresh()
{
    namespace detail = upload_options_section_detail;
    // Setting the same text again would move the cursor to the end while the user is typing in the
    // middle of the title.
    if (m_titleField->text() != m_page.title())
        m_titleField->setText(m_page.title());
    const bool media = m_page.needsTranscription();
    m_languageLabel->setText(appLocalized(media ? u"录音语言"_s : u"原文语言"_s));
    // The label's wording has just been set, and the picker is announced by it, so its accessible
    // name has to follow.
    m_languagePicker->setAccessibleName(m_languageLabel->text());
    m_languagePicker->setSelection(m_page.speechLanguage().toRaw());

    m_engineRow->setVisible(media);
    m_enginePicker->setSelection(m_page.engine() == TranscriptionEngine::cloud ? u"cloud"_s : u"onDevice"_s);
    // The key is read each time, so a key added in the settings shows here the next time the page is drawn.
    const bool missingKey =
        KeychainStore::read(KeychainStore::Key::transcriptionAPIKey).value_or(QString()).isEmpty();
    // All three conditions are needed: with on-device transcription, or with an upload that needs
    // no transcription, a missing key doesn't matter and the hint stays hidden. A missing entry
    // and an empty one both count as no key.
    m_cloudKeyHint->setVisible(media && m_page.engine() == TranscriptionEngine::cloud && missingKey);

    const bool translate = m_page.translate();
    if (m_translateSwitch->isChecked() != translate)
        m_translateSwitch->setChecked(translate);

    // Has to run before the selection is set: on the first refresh it creates the picker, and
    // after a change of language the new picker doesn't have the page's target yet.
    rebuildTargetPicker();
    m_targetPicker->setSelection(m_page.target().code());
    // Disabling the box disables whichever picker is inside it, including one just rebuilt. The
    // dimming covers the whole row, label included.
    m_targetBox->setEnabled(translate);
    detail::setDimmed(m_targetRow, !translate);

    // Without a translation there is no translation language to follow, so the picker shows the
    // recording's language even if the page's source is `translation`. The page's value is only
    // read here, and it shows again once translation is on.
    m_summaryPicker->setSelection(translate && m_page.summarySource() == SummaryLanguageSource::translation
                                      ? u"translation"_s
                                      : u"recording"_s);
    m_summaryPicker->setEnabled(translate);
    detail::setDimmed(m_summaryRow, !translate);

    m_translationHint->setVisible(translate);
    // The text is built only while the hint is visible. It asks for the current engine each time,
    // so a changed engine is picked up at the next refresh.
    if (translate) {
        m_translationHint->setText(translationHintText(m_page.resolvedTarget().nativeName(),
                                                       TranslationCenter::currentEngine() == TranslationEngine::ai));
    }
}

} // namespace pelko
