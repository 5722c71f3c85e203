#pragma once
// The upload page's paste mode: an editor for a meeting record, a lecture transcript or notes, with the number of
// characters, a clear button while there is text and a button that takes the clipboard's text.
#include "ui/kit/page_header.h"

class QLabel;
class QPlainTextEdit;

namespace pelko {

class StyledButton;
class UploadView;

class PastePanel : public CardStyle
{
    Q_OBJECT
public:
    static constexpr int kEditorMinimumHeight = 220;

    explicit PastePanel(UploadView &page, QWidget *parent = nullptr);

    // Brings the editor, count and buttons in line with the page's text.
    void refresh();

    QPlainTextEdit *editor() const { return m_editor; }
    QLabel *countLabel() const { return m_count; }
    StyledButton *clearButton() const { return m_clear; }
    StyledButton *pasteButton() const { return m_paste; }

private:
    UploadView &m_page;
    QPlainTextEdit *m_editor;
    QLabel *m_placeholder;
    QLabel *m_count;
    StyledButton *m_clear;
    StyledButton *m_paste;
};

} // namespace pelko
