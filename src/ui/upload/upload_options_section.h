#pragma once
// The upload page's options: title, recording or source language, transcription engine (audio and video only,
// with a hint while the cloud engine has no key), translation on or off, its target, the language the summary
// follows and a line on how the translation is made. It draws the page's state and writes the user's choices
// back into the page.
#include "model/speech_language.h"
#include "ui/kit/adaptive_color.h"

#include <QWidget>
#include <optional>

class QLabel;
class QLineEdit;
class QVBoxLayout;

namespace pelko {

class ElasticSwitch;
class GlassMenuPicker;
class TranslationLanguagePicker;
class UploadView;

class UploadOptionsSection : public QWidget
{
    Q_OBJECT
public:
    static constexpr int kControlWidth = 220;
    static constexpr int kRowHeight = 34;
    static constexpr qreal kDisabledOpacity = 0.45;

    explicit UploadOptionsSection(UploadView &page, QWidget *parent = nullptr);

    // Brings every control in line with the page's state.
    void refresh();

    QLineEdit *titleField() const { return m_titleField; }
    QLabel *languageLabel() const { return m_languageLabel; }
    QWidget *engineRow() const { return m_engineRow; }
    QLabel *cloudKeyHint() const { return m_cloudKeyHint; }
    ElasticSwitch *translateSwitch() const { return m_translateSwitch; }
    TranslationLanguagePicker *targetPicker() const { return m_targetPicker; }
    GlassMenuPicker *summaryPicker() const { return m_summaryPicker; }
    QLabel *translationHint() const { return m_translationHint; }

    // The sentence under the options while translation is on.
    static QString translationHintText(const QString &targetName, bool usesAI);

private:
    QWidget *addRow(const QString &label, QWidget *control, QLabel **labelOut = nullptr);
    QLabel *addHint(const AdaptiveColor &color);
    void rebuildTargetPicker();
    void styleTitleField();

    UploadView &m_page;
    QVBoxLayout *m_layout;
    QLineEdit *m_titleField;
    QLabel *m_languageLabel = nullptr;
    GlassMenuPicker *m_languagePicker;
    QWidget *m_engineRow = nullptr;
    GlassMenuPicker *m_enginePicker;
    QLabel *m_cloudKeyHint = nullptr;
    ElasticSwitch *m_translateSwitch;
    QWidget *m_targetRow = nullptr;
    QWidget *m_targetBox;
    TranslationLanguagePicker *m_targetPicker = nullptr;
    std::optional<SpeechLanguage> m_targetPickerLanguage;
    QWidget *m_summaryRow = nullptr;
    GlassMenuPicker *m_summaryPicker;
    QLabel *m_translationHint = nullptr;
};

} // namespace pelko
