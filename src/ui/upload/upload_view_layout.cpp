// The upload page's widgets: header, separator, then either the sign-in placeholder or the scrolling column of the
// mode control, the drop area / pending row / paste panel, the options card, the error line, the start button
// and the notes under it.
#include "ui/upload/upload_view.h"

#include "account/account_store.h"
#include "core/app_language.h"
#include "core/bilingual_text.h"
#include "ui/account/sign_in_required_view.h"
#include "ui/kit/app_font.h"
#include "ui/kit/appearance.h"
#include "ui/kit/button_styles.h"
#include "ui/kit/dynamic_color.h"
#include "ui/kit/kind_icon.h"
#include "ui/kit/page_header.h"
#include "ui/kit/plain_text_label.h"
#include "ui/kit/status_badge.h"
#include "ui/kit/styled_button.h"
#include "ui/kit/surfaces.h"
#include "ui/kit/symbol_icon.h"
#include "ui/kit/text_label.h"
#include "ui/kit/tinted_symbol.h"
#include "ui/kit/theme_colors.h"
#include "ui/live/live_segmented.h"
#include "ui/upload/paste_panel.h"
#include "ui/upload/upload_drop_target.h"
#include "ui/upload/upload_options_section.h"
#include "ui/upload/upload_page_router.h"

#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QPainter>
#include <QProgressBar>
#include <QScrollArea>
#include <QVBoxLayout>
#include <cmath>

using namespace Qt::StringLiterals;

namespace pelko {

namespace upload_view_layout_detail {

// A widget of fixed width in the middle of the column, set in a row between two stretches rather than aligned in
// the column: an aligned item is asked its height for the column's whole width, so text that wraps inside the
// narrower widget (the options' hints, the error line, the notes) would be given the height of fewer lines and be
// cut, and the rows above it squeezed.
void addCentred(QVBoxLayout *column, QWidget *widget)
{
    // Made without a parent: addLayout() below hands the row to the column, which owns it from
    // then on.
    auto *row = new QHBoxLayout;
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    row->addStretch(1);
    row->addWidget(widget);
    row->addStretch(1);
    column->addLayout(row);
}

// A one-point line across the page.
class Separator : public QWidget
{
public:
    explicit Separator(QWidget *parent) : QWidget(parent)
    {
        // Only the height is fixed; the page layout stretches the line to the page's width.
        setFixedHeight(1);
        // The colour is looked up anew in paintEvent(), so a repaint is all a change of appearance
        // needs. qOverload<>() picks the update() that takes no arguments.
        connect(&Appearance::shared(), &Appearance::colorsChanged, this, qOverload<>(&QWidget::update));
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        // The painter is a temporary that ends with this statement, so it is gone before
        // paintEvent() returns, as Qt requires.
        QPainter(this).fillRect(rect(), dynamicColor(0xE6E6E3, 0x3A3A3D).color());
    }
};

// A symbol and a text in one colour, as one centred line (wrapping when long).
QWidget *symbolLine(const QString &symbol, const QString &text, qreal size, const AdaptiveColor &color,
                    QWidget *parent, qreal lineSpacing = 0)
{
    auto *line = new QWidget(parent);
    auto *layout = new QHBoxLayout(line);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(5);
    layout->addStretch();
    // The symbol is one point larger than the text (12 gives 13) and held at the top, so it stays
    // beside the first line when the text wraps.
    layout->addWidget(new TintedSymbol(symbol, color, size + 1, line), 0, Qt::AlignTop);
    TextLabel *label = makePlainTextLabel(text, size, FontWeight::regular, color, line);
    label->setExtraLineSpacing(lineSpacing);
    label->setWordWrap(true);
    label->setAlignment(Qt::AlignHCenter);
    // refresh() finds the error line's label by this name to change its text, so the two strings
    // must stay equal.
    label->setObjectName(u"symbolLineText"_s);
    layout->addWidget(label, 1);
    layout->addStretch();
    return line;
}

// Joins kind, extension and size with dots. The extension is what follows the last dot of the
// name, in capitals; a name without one gives just kind and size, as does "notes.pdf" when the
// kind's title is "PDF".
QString detailLine(const PendingFile &file)
{
    const QLocale locale = AppLanguage::current().locale();
    const QString kind = file.kind.title();
    const QString extension = QFileInfo(file.name).suffix().toUpper();
    // SI units count in thousands, with one decimal: 12,345,678 bytes read as 12.3 MB in English.
    const QString size = locale.formattedDataSize(file.size, 1, QLocale::DataSizeSIFormat);
    // A kind named after its extension ("PDF") is not said twice.
    if (extension.isEmpty() || extension.compare(kind, Qt::CaseInsensitive) == 0)
        return appLocalized(CatalogueKey(u"%@ · %@"_s, {kind, size}));
    return appLocalized(CatalogueKey(u"%@ · %@ · %@"_s, {kind, extension, size}));
}

} // namespace upload_view_layout_detail

// Sets up what stays for the life of the page, then lets rebuildBody() append the part that
// changes with sign-in. The page layout has to exist first, because rebuildBody() adds to it.
// Meant to run once per view, since a widget holds only one layout.
void UploadView::buildPage()
{
    m_pageLayout = new QVBoxLayout(this);
    m_pageLayout->setContentsMargins(0, int(std::lround(m_environment.topInset)), 0, 0);
    m_pageLayout->setSpacing(0);
    auto *header = new PageHeader(appLocalized(u"上传"_s), QString(), nullptr, this);
    header->setShowsBack(true);
    header->setOnBack([this] {
        // Without a router the back button shows but does nothing.
        if (m_environment.router)
            m_environment.router->goBack();
    });
    m_pageLayout->addWidget(header);
    m_pageLayout->addWidget(new upload_view_layout_detail::Separator(this));
    rebuildBody();
}

// Replaces everything under the separator according to isSignedIn(): a placeholder when signed
// out, else the form. The form's widgets are created here once, mostly without their changing
// text, and refresh() at the end fills them in.
void UploadView::rebuildBody()
{
    namespace detail = upload_view_layout_detail;
    if (m_body) {
        // deleteLater() leaves the old body alive until control returns to the event loop, which
        // matters if a widget inside it led to this call. Hiding it keeps it from taking room
        // beside the new body meanwhile.
        m_body->hide();
        m_body->deleteLater();
    }
    // These point into the body just given up, so they are cleared before anything else can use
    // them.
    m_column = nullptr;
    m_modeControl = m_modeContent = m_options = m_errorLine = m_notes = nullptr;
    m_startButton = nullptr;
    // The new m_modeContent starts empty. With the old key kept, say "paste", refresh() would see
    // no change and never fill it.
    m_modeContentKey.clear();
    if (!isSignedIn()) {
        // The placeholder sits in the middle of the remaining height, as wide as the page.
        m_body = new QWidget(this);
        auto *centre = new QVBoxLayout(m_body);
        centre->addStretch();
        centre->addWidget(new SignInRequiredView(bilingualText(u"登录后才能上传文件或粘贴文字。"_s,
                                                               LocalizedText(u"Sign in to upload files or paste text."_s)),
                                                 m_environment.account, m_body));
        centre->addStretch();
        m_pageLayout->addWidget(m_body, 1);
        // m_column stays null here, and refresh() takes that as the sign that there is no form: it
        // then emits stateChanged() and touches no widget.
        return;
    }
    auto *scroll = new QScrollArea(this);
    scroll->setFrameShape(QFrame::NoFrame);
    // The content follows the viewport's width, which gives the rows of addCentred() the space to
    // centre in, and grows to at least its height, which the column's two outer stretches share.
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto *content = new QWidget(scroll);
    content->setAutoFillBackground(false);
    scroll->viewport()->setAutoFillBackground(false);
    m_column = new QVBoxLayout(content);
    m_column->setContentsMargins(0, 26, 0, 26);
    m_column->setSpacing(18);
    m_column->setAlignment(Qt::AlignHCenter);
    // QScrollArea needs the content's layout in place before setWidget(), or the content may not
    // become visible.
    scroll->setWidget(content);
    m_body = scroll;
    m_pageLayout->addWidget(m_body, 1);

    // With its twin at the end of the column this centres a short form vertically; both shrink to
    // nothing once the form is taller than the viewport and scrolls.
    m_column->addStretch();
    // The order of the titles is the meaning of the index: 0 is file and 1 is paste, both in the
    // handler below and in refresh().
    auto *modes = new LiveSegmented({modeTitle(Mode::file), modeTitle(Mode::paste)}, 12, 0.8, content);
    modes->setAccessibleName(appLocalized(u"方式"_s));
    modes->setFixedWidth(240);
    connect(modes, &LiveSegmented::activated, this,
            [this](int index) { setMode(index == 0 ? Mode::file : Mode::paste); });
    // Kept as a plain widget; refresh() casts it back with static_cast, so it must go on being a
    // LiveSegmented.
    m_modeControl = modes;
    detail::addCentred(m_column, modes);

    // Filled by refresh().
    m_modeContent = new QWidget(content);
    m_modeContent->setFixedWidth(kContentWidth);
    // Installed by its constructor. refresh() reaches it through layout() and keeps one widget in
    // it at a time.
    new QVBoxLayout(m_modeContent);
    m_modeContent->layout()->setContentsMargins(0, 0, 0, 0);
    detail::addCentred(m_column, m_modeContent);

    auto *card = new ThemedGlassBackground(18, content);
    card->setFixedWidth(kContentWidth);
    auto *cardLayout = new QVBoxLayout(card);
    cardLayout->setContentsMargins(20, 18, 20, 18);
    m_options = new UploadOptionsSection(*this, card);
    cardLayout->addWidget(m_options);
    detail::addCentred(m_column, card);

    // Starts with no text; refresh() sets the message and shows the line only while there is one.
    m_errorLine = detail::symbolLine(u"exclamationmark.triangle"_s, QString(), 12, systemRedColor(), content);
    m_errorLine->setFixedWidth(kContentWidth);
    detail::addCentred(m_column, m_errorLine);

    auto *startBlock = new QWidget(content);
    auto *startLayout = new QVBoxLayout(startBlock);
    startLayout->setContentsMargins(0, 0, 0, 0);
    startLayout->setSpacing(10);
    // The caption is left empty because it depends on the chosen input; refresh() sets it.
    m_startButton = new StyledButton(std::make_unique<PrimaryButtonStyle>(), QString(), startBlock);
    m_startButton->setObjectName(u"uploadStartButton"_s);
    m_startButton->setFixedWidth(488 + 32);
    connect(m_startButton, &StyledButton::clicked, this, &UploadView::start);
    startLayout->addWidget(m_startButton, 0, Qt::AlignHCenter);
    QLabel *afterStart = makePlainTextLabel(appLocalized(u"处理完成后会自动打开详情页。"_s), 12, FontWeight::regular,
                                            secondaryTextColor(), startBlock);
    startLayout->addWidget(afterStart, 0, Qt::AlignHCenter);
    // Alignment in the column is enough here, unlike for the widgets given to addCentred(), as no
    // word wrap is turned on in this block.
    m_column->addWidget(startBlock, 0, Qt::AlignHCenter);

    m_notes = detail::symbolLine(
        u"person.crop.circle"_s,
        bilingualText(u"还没有登录 Pelko 账户。文件仍会导入和转录，登录后可以重试生成总结。"_s,
                      LocalizedText(u"You’re not signed in. The file will still be imported and transcribed; sign in "
                                    u"to retry the summary."_s)),
        11, systemOrangeColor(), content, 2);
    m_notes->setFixedWidth(kContentWidth);
    detail::addCentred(m_column, m_notes);
    m_column->addStretch();
    // Has to come last: once m_column is set, refresh() uses the mode control, mode content,
    // options, error line, button and notes without checking them for null.
    refresh();
}

// Makes a new widget for the present state: the paste panel, the empty drop area, or the row of
// the pending file with its import progress. It stores nothing itself; refresh() puts the result
// into m_modeContent. State newly read here must also enter the key in refresh(), or the page will
// keep showing the old widget.
QWidget *UploadView::buildModeContent()
{
    namespace detail = upload_view_layout_detail;
    if (m_mode == Mode::paste)
        return new PastePanel(*this);
    if (!m_pending) {
        auto *area = new UploadDropTarget(*this, 18, 0, true);
        area->setObjectName(u"uploadDropArea"_s);
        // The button has no text of its own: the symbol and both lines are its content, so a click
        // on them opens the panel just as a drop on the area around it brings a file.
        auto *button = new StyledButton(std::make_unique<PlainBounceStyle>(), QString(), area);
        auto *label = new QWidget;
        auto *column = new QVBoxLayout(label);
        column->setContentsMargins(0, 46, 0, 46);
        column->setSpacing(10);
        column->addWidget(new TintedSymbol(u"arrow.up.doc"_s, secondaryTextColor(), 28, label), 0,
                          Qt::AlignHCenter);
        column->addWidget(makePlainTextLabel(appLocalized(u"把文件拖到这里，或点击选择"_s), 14, FontWeight::medium,
                                             primaryTextColor(), label),
                          0, Qt::AlignHCenter);
        column->addWidget(makePlainTextLabel(u"MP3 · WAV · M4A · MP4 · PDF · DOCX · TXT · SRT · VTT"_s, 11,
                                             FontWeight::regular, secondaryTextColor(), label),
                          0, Qt::AlignHCenter);
        button->setContent(label);
        connect(button, &StyledButton::clicked, this, &UploadView::showOpenPanel);
        area->contentLayout()->addWidget(button);
        return area;
    }

    // Refers into m_pending, so it is good only during this call; no connection below captures it.
    const PendingFile &file = *m_pending;
    auto *block = new UploadDropTarget(*this, 12, 14, false);
    block->setObjectName(u"uploadPendingBlock"_s);
    auto *column = new QVBoxLayout;
    column->setSpacing(12);
    auto *row = new QHBoxLayout;
    row->setSpacing(12);
    row->addWidget(new KindIcon(file.kind, 40, block));
    auto *texts = new QVBoxLayout;
    texts->setSpacing(3);
    QLabel *name = makePlainTextLabel(file.name, 14, FontWeight::medium, primaryTextColor(), block);
    name->setWordWrap(true);
    // Room for two lines and two points to spare: a line spacing of 17 gives 36. A longer name is
    // cut instead of pushing the form down.
    name->setMaximumHeight(name->fontMetrics().lineSpacing() * 2 + 2);
    texts->addWidget(name);
    QLabel *detailText =
        makePlainTextLabel(detail::detailLine(file), 12, FontWeight::regular, secondaryTextColor(), block);
    detailText->setObjectName(u"uploadDetailLine"_s);
    texts->addWidget(detailText);
    // The texts take the spare width, which keeps the buttons at the right edge.
    row->addLayout(texts, 1);
    // m_copyProgress has a value while the file is being imported. The buttons to choose again or
    // remove are left out for that time, so this row offers no way to change the file under the
    // copy.
    if (!m_copyProgress) {
        auto *again = new StyledButton(std::make_unique<SecondaryButtonStyle>(), appLocalized(u"重新选择"_s), block);
        connect(again, &StyledButton::clicked, this, &UploadView::showOpenPanel);
        row->addWidget(again);
        auto *remove = new StyledButton(std::make_unique<IconButtonStyle>(32), QString(), block);
        remove->setObjectName(u"uploadRemoveButton"_s);
        remove->setSymbolName(u"xmark"_s);
        remove->setToolTip(appLocalized(u"移除"_s));
        connect(remove, &StyledButton::clicked, this, &UploadView::removePending);
        row->addWidget(remove);
    }
    column->addLayout(row);
    if (!m_copyProgress) {
        // Only media counts, and only above the limit: a file of exactly kLargeMediaBytes gets no
        // notice.
        if (file.kind.isMedia() && file.size > kLargeMediaBytes) {
            QLabel *notice = makePlainTextLabel(appLocalized(u"文件较大，转录可能需要较长时间。"_s), 11,
                                                FontWeight::regular, systemOrangeColor(), block);
            notice->setObjectName(u"uploadSizeNotice"_s);
            column->addWidget(notice);
        }
    } else {
        auto *progress = new QVBoxLayout;
        progress->setSpacing(4);
        auto *bar = new QProgressBar(block);
        // A thousand steps, the same fineness as the progress part of refresh()'s key, so the bar
        // is rebuilt for each step it can show.
        bar->setRange(0, 1000);
        bar->setValue(int(std::lround(*m_copyProgress * 1000)));
        bar->setTextVisible(false);
        bar->setFixedHeight(6);
        progress->addWidget(bar);
        // Cut, not rounded, so 0.999 reads 99% and 100% appears only at the end. The bar rounds
        // instead: 0.4567 puts it at 457 while the text says 45%.
        const int percent = int(*m_copyProgress * 100);
        QLabel *text = makePlainTextLabel(appLocalized(u"正在导入 "_s) + QString::number(percent) + u'%', 11,
                                          FontWeight::regular, secondaryTextColor(), block);
        text->setObjectName(u"uploadProgressText"_s);
        progress->addWidget(text);
        column->addLayout(progress);
    }
    block->contentLayout()->addLayout(column);
    return block;
}

// Brings the form into line with the members; call it after changing any of them. Observers are
// told first, even when there is no form. The mode content is rebuilt only when its key changes,
// while the rest is updated in place.
void UploadView::refresh()
{
    Q_EMIT stateChanged();
    if (!m_column)
        return;
    static_cast<LiveSegmented *>(m_modeControl)->setSelection(m_mode == Mode::file ? 0 : 1);

    QString key = m_mode == Mode::paste ? u"paste"_s : u"file"_s;
    if (m_mode == Mode::file && m_pending) {
        key += u'|' + m_pending->url.toString() + u'|' + QString::number(m_pending->size);
        if (m_copyProgress)
            key += u'|' + QString::number(int(*m_copyProgress * 1000));
    }
    if (key != m_modeContentKey) {
        m_modeContentKey = key;
        QLayout *layout = m_modeContent->layout();
        // takeAt() passes the item to the caller, hence the delete below, which does not delete
        // the widget. That one goes by deleteLater(), since a click on one of its own buttons may
        // have led here, and is hidden because it remains a child until then.
        while (QLayoutItem *item = layout->takeAt(0)) {
            if (QWidget *old = item->widget()) {
                old->hide();
                old->deleteLater();
            }
            delete item;
        }
        QWidget *fresh = buildModeContent();
        layout->addWidget(fresh);
        // Shown now, not when the event loop gets round to showing a widget added to a visible
        // parent.
        fresh->show();
    } else if (auto *panel = m_modeContent->findChild<PastePanel *>()) {
        // The key for paste never varies, so the panel is kept and updated in place; rebuilding it
        // would replace the widget the user is working in.
        panel->refresh();
    }

    static_cast<UploadOptionsSection *>(m_options)->refresh();
    // Without a message the line is just hidden; the label keeps its previous text, unseen, until
    // the next one.
    m_errorLine->setVisible(m_errorMessage.has_value());
    if (m_errorMessage)
        m_errorLine->findChild<QLabel *>(u"symbolLineText"_s)->setText(*m_errorMessage);
    m_startButton->setText(appLocalized(needsTranscription() ? u"开始转录并总结"_s : u"开始总结"_s));
    m_startButton->setEnabled(canStart());
    m_notes->setVisible(!m_hasAPIKey);
}

} // namespace pelko
