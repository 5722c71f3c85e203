/*
 * Shows two buttons for one recording, a translation toggle and a copy-all button. New segments,
 * the project's changed signal and the copied state all end in refresh(), which derives the
 * buttons' symbols, texts and enabled state from the project, the segments and m_copied. The
 * toggle's click only writes the flag to the project and calls the host's save hook, leaving the
 * new look to the changed signal.
 */
#include "ui/transcript/transcript_tools.h"

#include "core/bilingual_text.h"
#include "core/clock.h"
#include "model/meeting_project.h"
#include "processing/transcript_plain_text.h"
#include "ui/kit/button_styles.h"
#include "ui/kit/styled_button.h"
#include "ui/transcript/transcript_line_marks.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QPalette>

using namespace Qt::StringLiterals;

namespace pelko {

namespace transcript_tools_detail {

// The toggle with nothing to show is drawn faded, not just inert: its own text colour at half strength, which
// still reads at 3:1 against the page in light and dark. The palette's disabled grey faded again fell to 2:1.
class ToggleStyle : public PlainBounceStyle
{
public:
    std::optional<QColor> foreground(const ButtonState &state) const override
    {
        if (state.enabled)
            return std::nullopt;
        // The Active group is named outright, so a disabled button still gets the full text colour
        // and opacity() alone does the fading.
        return QGuiApplication::palette().color(QPalette::Active, QPalette::WindowText);
    }
    qreal opacity(const ButtonState &state) const override
    {
        return state.enabled ? 1.0 : TranscriptTools::kDisabledOpacity;
    }
};

} // namespace transcript_tools_detail

TranscriptTools::TranscriptTools(MeetingProject &project, bool compact, QWidget *parent)
    : QWidget(parent),
      m_project(project),
      m_compact(compact),
      m_toggle(new StyledButton(std::make_unique<transcript_tools_detail::ToggleStyle>(), QString(), this)),
      m_copy(new StyledButton(std::make_unique<PlainBounceStyle>(), QString(), this))
{
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(10);
    layout->addStretch(1);
    layout->addWidget(m_toggle);
    layout->addWidget(m_copy);
    m_toggle->setFixedSize(26, 26);
    m_toggle->setAccessibleName(bilingualText(u"显示翻译"_s, u"Show Translation"_s));
    connect(m_toggle, &QAbstractButton::clicked, this, [this] { setTranslationShown(!m_project.translationEnabled()); });
    connect(m_copy, &QAbstractButton::clicked, this, &TranscriptTools::copyAll);
    connect(&m_project, &MeetingProject::changed, this, &TranscriptTools::refresh);
    // Gives the buttons their look before any lines arrive; the copy button starts disabled, as
    // m_segments is empty.
    refresh();
}

TranscriptTools::~TranscriptTools() = default;

void TranscriptTools::setSegments(const QList<TranscriptSegment> &segments)
{
    m_segments = segments;
    refresh();
}

QHash<qint64, TranslationSegment> TranscriptTools::currentTranslations() const
{
    return shownTranslations(m_project);
}

void TranscriptTools::setTranslationShown(bool shown)
{
    m_project.setTranslationEnabled(shown);
    if (saveProject)
        saveProject();
}

double TranscriptTools::toggleOpacity() const
{
    ButtonState state;
    // Asks the button's own style with just the enabled flag filled in, so the figure follows the
    // same rule as the style.
    state.enabled = m_toggle->isEnabled();
    return m_toggle->buttonStyle().opacity(state);
}

void TranscriptTools::copyAll()
{
    // While translations are hidden an empty hash is passed, so the copied text has none.
    const QHash<qint64, TranslationSegment> translations =
        m_project.translationEnabled() ? currentTranslations() : QHash<qint64, TranslationSegment>();
    QClipboard *clipboard = QGuiApplication::clipboard();
    clipboard->clear();
    clipboard->setText(transcriptPlainText(m_segments, translations));
    m_copied = true;
    refresh();
    // 1.5 seconds become 1500 ms. The handle is a member, so a second copy within that time
    // replaces the handle of the first.
    m_copiedReset = Clock::shared().callAfter(Milliseconds(qint64(kCopiedSeconds * 1000)), this, [this] {
        m_copied = false;
        refresh();
    });
}

void TranscriptTools::refresh()
{
    const bool on = m_project.translationEnabled();
    const bool none = currentTranslations().isEmpty();
    m_toggle->setSymbolName(on ? u"character.bubble.fill"_s : u"character.bubble"_s);
    // Depends on there being translations, not on the flag: the toggle can show its filled symbol
    // and still be disabled.
    m_toggle->setEnabled(!none);
    m_toggle->setToolTip(none ? appLocalized(u"录音时没有开翻译，没有译文"_s)
                              : appLocalized(u"显示录音时的译文（"_s) + shownTranslationLanguage(m_project).nativeName()
                                    + u"）"_s);
    m_toggle->setAccessibleDescription(on ? bilingualText(u"开"_s, u"On"_s) : bilingualText(u"关"_s, u"Off"_s));
    const QString title = m_copied ? appLocalized(u"已复制"_s) : appLocalized(u"复制"_s);
    // The title moves to the tooltip in compact form, so the icon is still explained; otherwise
    // the title is on the button and no tooltip is needed.
    m_copy->setSymbolName(m_compact ? (m_copied ? u"checkmark"_s : u"doc.on.doc"_s) : QString());
    m_copy->setText(m_compact ? QString() : title);
    m_copy->setToolTip(m_compact ? title : QString());
    m_copy->setEnabled(!m_segments.isEmpty());
}

} // namespace pelko
