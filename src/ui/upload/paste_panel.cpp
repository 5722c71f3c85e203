/*
 * Builds the paste card and keeps it in step with the upload page, which owns the text. Typing
 * sends the editor's whole content to the page, and the two buttons call the page without touching
 * the editor. Text comes back the other way through refresh, which writes to the editor only when
 * it differs from the page's text. The page is held by reference and must outlive the panel.
 */
#include "ui/upload/paste_panel.h"

#include "core/bilingual_text.h"
#include "core/grapheme_text.h"
#include "ui/kit/app_font.h"
#include "ui/kit/appearance.h"
#include "ui/kit/button_styles.h"
#include "ui/kit/plain_text_label.h"
#include "ui/kit/styled_button.h"
#include "ui/kit/theme_colors.h"
#include "ui/upload/upload_view.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace pelko {

namespace paste_panel_detail {

// Tints now and again at each change of appearance, since a palette stores a fixed colour. The
// lambda owns a copy of the colour, and with the button as context the connection ends when the
// button is destroyed.
void tintButton(StyledButton *button, const AdaptiveColor &color)
{
    const auto tint = [button, color] {
        QPalette palette = button->palette();
        palette.setColor(QPalette::ButtonText, color.color());
        palette.setColor(QPalette::WindowText, color.color());
        button->setPalette(palette);
    };
    tint();
    QObject::connect(&Appearance::shared(), &Appearance::colorsChanged, button, tint);
}

StyledButton *textButton(const QString &text, const AdaptiveColor &color, QWidget *parent)
{
    auto *button = new StyledButton(std::make_unique<PlainBounceStyle>(), text, parent);
    new AppFontModifier(button, 12, FontWeight::regular);
    tintButton(button, color);
    return button;
}

} // namespace paste_panel_detail

PastePanel::PastePanel(UploadView &page, QWidget *parent)
    : CardStyle(12, nullptr, parent)
    , m_page(page)
{
    namespace detail = paste_panel_detail;
    auto *column = new QWidget(this);
    auto *layout = new QVBoxLayout(column);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(6);

    // The placeholder lies under the editor, which draws no background of its own.
    auto *editorArea = new QWidget(column);
    // Both widgets go into cell 0, 0 and so overlap. The editor is created second, which puts it
    // above the placeholder, where it receives the clicks and the typing.
    auto *stack = new QGridLayout(editorArea);
    stack->setContentsMargins(0, 0, 0, 0);
    m_placeholder = makePlainTextLabel(
        appLocalized(u"在这里粘贴会议记录、课堂转录稿或笔记。\n带时间戳（如 [00:01:43]）或发言人（如 Speaker 1:）的文字会被自动识别。"_s),
        13, FontWeight::regular, secondaryTextColor().withOpacity(0.6), editorArea);
    m_placeholder->setWordWrap(true);
    m_placeholder->setAlignment(Qt::AlignTop | Qt::AlignLeft);
    m_placeholder->setContentsMargins(5, 8, 5, 8);
    m_editor = new QPlainTextEdit(editorArea);
    m_editor->setObjectName(u"pasteEditor"_s);
    // The hint lying under the editor is no part of it: the editor is named for what goes in.
    m_editor->setAccessibleName(appLocalized(u"粘贴的文字"_s));
    m_editor->setFrameShape(QFrame::NoFrame);
    m_editor->setMinimumHeight(kEditorMinimumHeight);
    // The viewport paints a background of its own, so it has to be cleared as well as the style
    // sheet's, or the placeholder underneath would be covered.
    m_editor->viewport()->setAutoFillBackground(false);
    m_editor->setStyleSheet(u"QPlainTextEdit { background: transparent; }"_s);
    new AppFontModifier(m_editor, 13, FontWeight::regular);
    stack->addWidget(m_placeholder, 0, 0);
    stack->addWidget(m_editor, 0, 0);
    connect(m_editor, &QPlainTextEdit::textChanged, this, [this] { m_page.setPastedText(m_editor->toPlainText()); });
    layout->addWidget(editorArea, 1);

    auto *bar = new QHBoxLayout;
    bar->setContentsMargins(0, 0, 0, 0);
    m_count = makePlainTextLabel(QString(), 11, FontWeight::regular, secondaryTextColor(), column);
    bar->addWidget(m_count);
    bar->addStretch();
    m_clear = detail::textButton(appLocalized(u"清空"_s), secondaryTextColor(), column);
    connect(m_clear, &StyledButton::clicked, this, [this] { m_page.clearPastedText(); });
    bar->addWidget(m_clear);
    m_paste = detail::textButton(appLocalized(u"从剪贴板粘贴"_s), themeBrandColor(), column);
    connect(m_paste, &StyledButton::clicked, this, [this] { m_page.pasteFromClipboard(); });
    bar->addWidget(m_paste);
    layout->addLayout(bar);

    // The editor takes the card's whole width, not only what its content asks.
    contentLayout()->insertWidget(0, column, 1);
    // An item that was first in the card's layout now sits at index 1. Its stretch is cleared so
    // that the column, with a stretch of 1, gets the spare width.
    contentLayout()->setStretch(1, 0);
    refresh();
}

void PastePanel::refresh()
{
    const QString text = m_page.pastedText();
    // Replacing the text drops the undo history and resets the cursor, so it must not happen when
    // the page merely holds what was just typed.
    if (m_editor->toPlainText() != text) {
        // Without the blocker, setPlainText would emit textChanged and send the page its own text
        // back. It ends with this block, before the user can type again.
        const QSignalBlocker blocker(m_editor);
        m_editor->setPlainText(text);
        // setPlainText leaves the cursor at the start; typing should go on after the new text.
        m_editor->moveCursor(QTextCursor::End);
    }
    m_placeholder->setVisible(text.isEmpty());
    // Counts characters as a reader sees them: an e followed by a combining accent is one here but
    // two in QString::size().
    const qsizetype characters = graphemeCount(text);
    // One character has a catalogue key of its own, so a translation can word the singular
    // differently. Zero takes the general form.
    m_count->setText(characters == 1 ? appLocalized(u"1 字符"_s)
                                     : appLocalized(CatalogueKey(u"%lld 字符"_s, {QString::number(characters)})));
    m_clear->setVisible(!text.isEmpty());
}

} // namespace pelko
