/*
 * Lets the user type or paste timetable text and passes each edit straight on to the upload sheet.
 * An edit writes the editor's text to the upload sheet, and the Organize button is then enabled or
 * disabled from that stored text and from whether the import centre is running. Organize asks the
 * upload sheet to start the import; Cancel and Escape go through reject(), which clears the text.
 * On both paths the upload sheet drops its pointer to this sheet and calls dismiss(), which does
 * the actual closing.
 */
#include "ui/timetable/timetable_typing_sheet.h"

#include "core/bilingual_text.h"
#include "ui/kit/appearance.h"
#include "ui/kit/plain_text_label.h"
#include "ui/kit/styled_button.h"
#include "ui/kit/theme_colors.h"
#include "ui/timetable/exam_review_sheet.h"
#include "ui/timetable/timetable_editor_widgets.h"
#include "ui/timetable/timetable_upload_sheet.h"

#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPlainTextEdit>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace pelko {

// Exams and finals share the second text; the title tells the two apart.
QString TimetableTypingSheet::hintText(Kind kind)
{
    if (kind == Kind::classes)
        return bilingualText(u"一行一节课就行，比如「周一 9:00-10:30 高数 A101」，也可以直接粘贴学校网站上的课表文字。"_s,
                             u"One class per line is fine, e.g. “Mon 9:00-10:30 Calculus A101”, or paste the "
                             u"timetable text from your school’s website."_s);
    return bilingualText(u"一行一场就行，比如「12 月 5 日 14:00 高数期中 A101」，也可以直接粘贴通知里的文字。"_s,
                         u"One exam per line is fine, e.g. “Dec 5 14:00 Calculus midterm A101”, or paste the text "
                         u"from the announcement."_s);
}

TimetableTypingSheet::TimetableTypingSheet(TimetableUploadSheet &sheet, Kind kind, QWidget *parent)
    : QDialog(parent, Qt::Sheet)
    , m_sheet(sheet)
    , m_kind(kind)
{
    setUpTimetableSheet(this, u"TimetableTypingSheet"_s, QSize(kWidth, kHeight));
    // A palette holds plain colours, so this runs once below and again whenever the colours
    // change. It uses m_editor and must not be called before the editor is made. The transparent
    // base lets the panel's rounded fill show through.
    const auto background = [this] {
        QPalette editorPalette = m_editor->palette();
        editorPalette.setColor(QPalette::Base, Qt::transparent);
        editorPalette.setColor(QPalette::Text, primaryTextColor().color());
        m_editor->setPalette(editorPalette);
    };

    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(18, 12, 18, 18);
    column->setSpacing(10);
    auto *bar = new QGridLayout;
    m_cancel = makeTimetableTextButton(bilingualText(u"取消"_s, u"Cancel"_s), 13, FontWeight::regular,
                                       themeBrandColor(), this);
    m_title = makePlainTextLabel(timetableImportKindTitle(kind), 13.5, FontWeight::semibold, primaryTextColor(), this);
    m_title->setAlignment(Qt::AlignCenter);
    m_organize = makeTimetableTextButton(bilingualText(u"整理"_s, u"Organize"_s), 13, FontWeight::semibold,
                                         themeBrandColor(), this);
    // The title spans the whole bar so that it stays centred whatever the buttons' widths; it lies over the buttons'
    // part of the cell, so it lets clicks through and the buttons stand above it.
    m_title->setAttribute(Qt::WA_TransparentForMouseEvents);
    bar->addWidget(m_title, 0, 0);
    bar->addWidget(m_cancel, 0, 0, Qt::AlignLeft | Qt::AlignVCenter);
    bar->addWidget(m_organize, 0, 0, Qt::AlignRight | Qt::AlignVCenter);
    m_cancel->raise();
    m_organize->raise();
    column->addLayout(bar);

    m_hint = makePlainTextLabel(hintText(kind), 13, FontWeight::regular, secondaryTextColor(), this);
    m_hint->setWordWrap(true);
    column->addWidget(m_hint);
    auto *panel = new TimetablePanel([] { return themePanelFill().color(); }, 16, this);
    panel->setMinimumHeight(220);
    auto *panelLayout = new QVBoxLayout(panel);
    panelLayout->setContentsMargins(10, 10, 10, 10);
    m_editor = new QPlainTextEdit(panel);
    // Named for what goes in: the sheet's title says what kind of timetable is typed.
    m_editor->setAccessibleName(timetableImportKindTitle(kind));
    m_editor->setFrameShape(QFrame::NoFrame);
    m_editor->viewport()->setAutoFillBackground(false);
    QFont editorFont = font();
    editorFont.setPointSizeF(14);
    m_editor->setFont(editorFont);
    // Plain text only: a paste of rich text keeps its words, never its markup.
    m_editor->setPlainText(sheet.typedText());
    panelLayout->addWidget(m_editor);
    column->addWidget(panel, 1);
    background();
    connect(&Appearance::shared(), &Appearance::colorsChanged, this, background);
    connect(&Appearance::shared(), &Appearance::colorsChanged, this, &TimetableTypingSheet::syncOrganize);

    // Connected after the stored text was put in, so filling the editor does not write it back.
    connect(m_editor, &QPlainTextEdit::textChanged, this, [this] {
        m_sheet.setTypedText(m_editor->toPlainText());
        syncOrganize();
    });
    connect(m_cancel, &QAbstractButton::clicked, this, &TimetableTypingSheet::reject);
    // The text is not passed along, since textChanged has already stored it in the upload sheet.
    // The call closes this sheet while its own button is still emitting, which works because
    // dismiss() defers the deletion.
    connect(m_organize, &QAbstractButton::clicked, this, [this] {
        if (m_organize->isEnabled())
            m_sheet.organizeTypedText(m_kind);
    });
    connect(&sheet.center(), &TimetableImportCenter::runningChanged, this, &TimetableTypingSheet::syncOrganize);
    syncOrganize();
    m_editor->setFocus();
}

// Blanks at the ends do not count: "  ab  " trims to 2 characters and leaves Organize off, while
// "abcd" reaches kMinimumText and turns it on if no import runs.
void TimetableTypingSheet::syncOrganize()
{
    const bool enough = m_sheet.typedText().trimmed().size() >= kMinimumText;
    m_organize->setEnabled(enough && !m_sheet.center().running());
    // Disabled, it reads as a hint rather than an action.
    QPalette palette = m_organize->palette();
    palette.setColor(QPalette::ButtonText, (m_organize->isEnabled() ? themeBrandColor() : secondaryTextColor()).color());
    palette.setColor(QPalette::WindowText, palette.color(QPalette::ButtonText));
    m_organize->setPalette(palette);
}

// The flag is set before closing, so a reject() arriving from then on goes to QDialog instead of
// back to the upload sheet. deleteLater() is needed because the call can come from a click on one
// of this sheet's buttons.
void TimetableTypingSheet::dismiss()
{
    m_dismissing = true;
    QDialog::reject();
    deleteLater();
}

void TimetableTypingSheet::reject()
{
    if (m_dismissing) {
        QDialog::reject();
        return;
    }
    // Cancel and Escape: the sheet closes and what was typed goes with it.
    m_sheet.setTypedText(QString());
    // This comes back through dismiss(), which closes the dialog; nothing may be closed here
    // directly, or the upload sheet would still count it as open.
    m_sheet.setTypingKind(std::nullopt);
}

void TimetableTypingSheet::keyPressEvent(QKeyEvent *event)
{
    // Return belongs to the editor (a new line); Escape cancels.
    if (event->key() == Qt::Key_Escape) {
        reject();
        return;
    }
    // Swallowed, because QDialog would answer Return by clicking its default button.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter)
        return;
    QDialog::keyPressEvent(event);
}

} // namespace pelko
