/*
 * Lays a legal document out as a column of selectable text blocks inside a scrolling sheet page,
 * and swaps in a new page for each new presentation. The view's constructor walks the document in
 * order, numbers sections and paragraphs by position, and keeps pointers to the labels for the
 * index lookups. One spring value drives the appendix: it sets both the chevron's turn and the
 * body's maximum height. The host calls its document function on each rebuild and puts the
 * resulting view into its own layout.
 */
#include "ui/settings/legal_document_view.h"

#include "core/bilingual_text.h"
#include "core/maker_contact.h"
#include "ui/kit/appearance.h"
#include "ui/kit/spring.h"
#include "ui/kit/theme_colors.h"
#include "ui/settings/sheet_parts.h"

#include <QHBoxLayout>
#include <QShowEvent>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace pelko {

namespace legal_document_view_detail {

constexpr qreal kBodyLineSpacing = 5;
// A minimum, not a fixed width: short numbers such as 1.1 and 2.3 give their paragraphs the same
// left edge, while a longer one can still take more room.
constexpr int kNumberColumn = 30;

// Returns a function instead of a color, so the color is looked up when that function is called,
// not when the text is created.
ColorSource primary()
{
    return [] { return primaryTextColor(); };
}

ColorSource secondary()
{
    return [] { return secondaryTextColor(); };
}

// The label is created without a parent, so the caller must add it to a layout. A line spacing of
// 0 leaves the label's own spacing untouched.
SheetText *selectable(TextStyle style, ColorSource color, const QString &text, qreal lineSpacing = 0)
{
    auto *label = new SheetText(style, std::move(color));
    label->setSelectable(true);
    if (lineSpacing > 0)
        label->setLineSpacing(lineSpacing);
    label->setPlainText(text);
    return label;
}

// Installs the layout on the owner, which must not have one yet. The margins are zero so that
// nested blocks add no inset of their own.
QVBoxLayout *column(QWidget *owner, int spacing)
{
    auto *layout = new QVBoxLayout(owner);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(spacing);
    return layout;
}

} // namespace legal_document_view_detail

LegalSection legalSection(const QString &title, const QStringList &paragraphs)
{
    return LegalSection{QUuid::createUuid(), title, paragraphs};
}

QString LegalDocumentView::sectionNumber(int section)
{
    return QString::number(section) + u'.';
}

QString LegalDocumentView::paragraphNumber(int section, int paragraph)
{
    return QString::number(section) + u'.' + QString::number(paragraph);
}

// The date goes in exactly as given, in both languages; it is neither parsed nor reformatted.
QString LegalDocumentView::effectiveLine(const QString &effective)
{
    return bilingualText(u"生效日期："_s + effective, LocalizedText(u"Effective date: %@"_s, {effective}));
}

// The header gets its action from closeAction() because onClose has already been moved into the
// base class by the time the members are initialized.
LegalDocumentView::LegalDocumentView(const LegalDocument &document, std::function<void()> onClose, QWidget *parent)
    : SheetPage(std::move(onClose), [] { return themeWindowBackground(); }, parent)
    , m_document(document)
    , m_header(new SheetHeader(document.title, TextStyle{20, FontWeight::bold}, true, QMargins(20, 18, 20, 8),
                               closeAction(), this))
    , m_scroll(new SheetScrollArea(this))
{
    namespace d = legal_document_view_detail;
    setObjectName(u"LegalDocumentView"_s);
    // As tall as its host: the host's sheet is lower than the page where the window leaves less room.
    setFixedWidth(kSize.width());
    setMaximumHeight(kSize.height());
    // The header makes this label itself, so it does not pass through selectable() and needs its
    // own flag.
    m_header->titleLabel()->setTextInteractionFlags(Qt::TextSelectableByMouse);
    stackHeaderAndScroll(m_header, m_scroll);

    m_content = new QWidget;
    auto *stack = new QVBoxLayout(m_content);
    stack->setContentsMargins(24, 18, 24, 18);
    stack->setSpacing(24);

    // Date and introduction share one block, which keeps them 6 apart instead of the 24 between
    // the blocks of the stack.
    auto *opening = new QWidget;
    auto *openingLayout = d::column(opening, 6);
    m_date = d::selectable(TextStyle{13, FontWeight::medium}, d::secondary(), effectiveLine(document.effective));
    m_date->setObjectName(u"effectiveDate"_s);
    openingLayout->addWidget(m_date);
    openingLayout->addWidget(
        d::selectable(TextStyle{15, FontWeight::regular}, d::primary(), document.intro, d::kBodyLineSpacing));
    stack->addWidget(opening);

    // Must run in document order: makeSection() appends to the label lists, and the index lookups
    // rely on entry i belonging to section i.
    for (int i = 0; i < document.sections.size(); ++i)
        stack->addWidget(makeSection(i, document.sections.at(i)));
    // Without an appendix the toggle, chevron, body and animation stay null, which
    // setAppendixOpen() and texts() check for.
    if (document.appendix)
        stack->addWidget(makeAppendix(*document.appendix));
    stack->addWidget(makeContact());
    // Takes up spare height, so a short document stays at the top instead of spreading its blocks
    // apart.
    stack->addStretch(1);
    m_scroll->setContent(m_content);
}

// Turns a position from 0 into numbers from 1: index 2 with two paragraphs gives the heading
// number "3." and the labels "3.1" and "3.2". Each call appends one heading and one list of number
// labels, an empty list for a section without paragraphs, so m_headings and m_numbers stay in
// step.
QWidget *LegalDocumentView::makeSection(int index, const LegalSection &section)
{
    namespace d = legal_document_view_detail;
    const int number = index + 1;
    auto *block = new QWidget;
    auto *layout = d::column(block, 10);
    SheetText *heading = d::selectable(TextStyle{17, FontWeight::semibold}, d::primary(),
                                       sectionNumber(number) + u' ' + section.title);
    m_headings.append(heading);
    layout->addWidget(heading);
    QList<SheetText *> numbers;
    for (int p = 0; p < section.paragraphs.size(); ++p) {
        auto *row = new QHBoxLayout;
        row->setSpacing(8);
        SheetText *label =
            d::selectable(TextStyle{13, FontWeight::medium}, d::secondary(), paragraphNumber(number, p + 1));
        label->setWordWrap(false);
        label->setMinimumWidth(d::kNumberColumn);
        // The number sits on the paragraph's first line: two points lower puts the 13-point digits on the
        // baseline of the 15-point text.
        label->setContentsMargins(0, 2, 0, 0);
        numbers.append(label);
        row->addWidget(label, 0, Qt::AlignTop | Qt::AlignLeft);
        row->addWidget(d::selectable(TextStyle{15, FontWeight::regular}, d::primary(), section.paragraphs.at(p),
                                     d::kBodyLineSpacing),
                       1, Qt::AlignTop);
        layout->addLayout(row);
    }
    m_numbers.append(numbers);
    return block;
}

QWidget *LegalDocumentView::makeAppendix(const LegalAppendix &appendix)
{
    namespace d = legal_document_view_detail;
    auto *block = new QWidget;
    auto *layout = d::column(block, 0);
    auto *toggle = new SheetRowButton(false);
    toggle->setObjectName(u"appendixToggle"_s);
    // The visible title is a child text, not the button's own, so the button needs the name set
    // for assistive tools.
    toggle->setAccessibleName(appendix.title);
    auto *row = new QHBoxLayout(toggle);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(6);
    m_appendixChevron = new SheetSymbol(u"chevron.forward"_s, 11, [] { return secondaryTextColor(); });
    row->addWidget(m_appendixChevron, 0, Qt::AlignVCenter);
    auto *title = new SheetText(TextStyle{15, FontWeight::medium}, d::secondary());
    title->setPlainText(appendix.title);
    row->addWidget(title, 1);
    layout->addWidget(toggle);
    m_appendixToggle = toggle;

    // The 8 points above the note are a margin of the body itself, so they disappear with it and
    // leave no gap under a closed toggle.
    m_appendixBody = new QWidget;
    m_appendixBody->setObjectName(u"appendixBody"_s);
    auto *body = new QVBoxLayout(m_appendixBody);
    body->setContentsMargins(0, 8, 0, 0);
    body->setSpacing(10);
    body->addWidget(d::selectable(TextStyle{13, FontWeight::regular}, d::secondary(), appendix.note));
    for (const LegalAppendix::Row &entry : appendix.rows) {
        auto *item = new QWidget;
        auto *itemLayout = d::column(item, 2);
        itemLayout->addWidget(d::selectable(TextStyle{14, FontWeight::semibold}, d::primary(), entry.name));
        itemLayout->addWidget(d::selectable(TextStyle{13, FontWeight::regular}, d::secondary(), entry.detail));
        body->addWidget(item);
    }
    // Starts closed in both ways: hidden, so it takes no room in the layout, and with zero height,
    // so show() does not flash the whole body before the animation's first value.
    m_appendixBody->setMaximumHeight(0);
    m_appendixBody->hide();
    layout->addWidget(m_appendixBody);

    m_appendixMotion = new SpringAnimation(this);
    m_appendixMotion->setSpring(standardSpring());
    // The value is the degree of opening, 0 closed and 1 open, and a spring can overshoot both
    // ends. With a full height of 200, 0.5 gives turn 0.25 and height 100; 1.1 gives turn 0.55 but
    // still height 200; -0.05 gives 0 for both. The height is measured anew at each step, since
    // wrapped text depends on the current width.
    connect(m_appendixMotion, &QVariantAnimation::valueChanged, this, [this](const QVariant &value) {
        const qreal amount = std::max(0.0, value.toReal());
        m_appendixChevron->setTurn(0.5 * amount);
        const int full = m_appendixBody->layout()->totalHeightForWidth(m_appendixBody->width());
        m_appendixBody->setMaximumHeight(int(full * std::min(amount, 1.0)));
    });
    // Once open, the height limit is lifted so the body can grow if its texts wrap differently
    // later. Once closed, it is hidden, which must wait until here or the closing motion would not
    // be seen.
    connect(m_appendixMotion, &QAbstractAnimation::finished, this, [this] {
        if (m_appendixOpen)
            m_appendixBody->setMaximumHeight(QWIDGETSIZE_MAX);
        else
            m_appendixBody->hide();
    });
    connect(toggle, &QAbstractButton::clicked, this, [this] { setAppendixOpen(!m_appendixOpen); });
    return block;
}

// Does nothing without an appendix or when the state is already the wanted one. The flag changes
// before the animation starts because the finished handler chooses its branch by it.
void LegalDocumentView::setAppendixOpen(bool open)
{
    if (!m_appendixBody || open == m_appendixOpen)
        return;
    m_appendixOpen = open;
    // Undoes the factor 0.5 of the value handler, so a reversal continues from where the chevron
    // is: a turn of 0.3 starts the motion at 0.6.
    const qreal from = m_appendixChevron->turn() * 2;
    if (open)
        m_appendixBody->show();
    m_appendixMotion->animate(from, open ? 1.0 : 0.0);
}

QWidget *LegalDocumentView::makeContact()
{
    namespace d = legal_document_view_detail;
    auto *block = new QWidget;
    auto *layout = d::column(block, 6);
    // A little more room above the contact block than between the other blocks.
    layout->setContentsMargins(0, 4, 0, 0);
    layout->addWidget(d::selectable(TextStyle{17, FontWeight::semibold}, d::primary(),
                                    bilingualText(u"联系我们"_s, u"Contact Us"_s)));
    layout->addWidget(d::selectable(TextStyle{15, FontWeight::regular}, d::primary(),
                                    bilingualText(u"对本文件有任何疑问、意见或请求，请发邮件至："_s,
                                                  u"For any questions, comments or requests about this document, email:"_s)));
    SheetText *address =
        d::selectable(TextStyle{15, FontWeight::semibold}, [] { return themeBrandColor(); }, supportEmailAddress());
    address->setObjectName(u"supportAddress"_s);
    layout->addWidget(address);
    return block;
}

SheetText *LegalDocumentView::sectionHeading(int index) const
{
    return index >= 0 && index < m_headings.size() ? m_headings.at(index) : nullptr;
}

// The section index is checked before m_numbers.at(index) is read. A section without paragraphs
// gives null for any paragraph.
SheetText *LegalDocumentView::paragraphNumberLabel(int index, int paragraph) const
{
    if (index < 0 || index >= m_numbers.size() || paragraph < 0 || paragraph >= m_numbers.at(index).size())
        return nullptr;
    return m_numbers.at(index).at(paragraph);
}

// Searches only the scrolled content, so the header's title is not included. Texts of a closed
// appendix are, since the search ignores visibility.
QList<SheetText *> LegalDocumentView::texts() const
{
    // The appendix control's label is a button's, which takes the click instead.
    QList<SheetText *> texts = m_content->findChildren<SheetText *>();
    texts.removeIf([this](SheetText *text) { return m_appendixToggle && m_appendixToggle->isAncestorOf(text); });
    return texts;
}

// Builds the first view at once, so the document function runs before a derived class's own
// members exist and must not use them.
LegalDocumentHost::LegalDocumentHost(std::function<LegalDocument()> document, std::function<void()> onClose,
                                     QWidget *parent)
    : QWidget(parent)
    , m_document(std::move(document))
    , m_onClose(std::move(onClose))
{
    setFixedSize(LegalDocumentView::kSize);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    rebuild();
}

void LegalDocumentHost::showEvent(QShowEvent *event)
{
    // A window shown again after being minimised keeps what it had; a new presentation starts afresh.
    if (!event->spontaneous() && !m_fresh)
        rebuild();
    // Also clears the flag that rebuild() has just set; otherwise every second showing would keep
    // the old view.
    m_fresh = false;
    QWidget::showEvent(event);
}

void LegalDocumentHost::rebuild()
{
    // m_onClose is copied, not moved, because later rebuilds need it again.
    auto *view = new LegalDocumentView(m_document(), m_onClose, this);
    if (m_view) {
        layout()->replaceWidget(m_view, view);
        // Deferred, so the old view is not destroyed in the middle of a handler of its own that
        // might have led here.
        m_view->deleteLater();
    } else {
        layout()->addWidget(view);
    }
    m_view = view;
    // A child added to a parent that is already visible stays hidden until it is shown explicitly.
    m_view->show();
    m_fresh = true;
}

} // namespace pelko
