#include "app/toolbar_search.h"

#include "app/app_router.h"
#include "app/toolbar_recorder.h"
#include "core/bilingual_text.h"
#include "core/grapheme_text.h"
#include "core/notification_hub.h"
#include "ui/kit/app_font.h"
#include "ui/kit/appearance.h"
#include "ui/kit/button_styles.h"
#include "ui/kit/page_header.h"
#include "ui/kit/shape_paths.h"
#include "ui/kit/theme_colors.h"
#include "ui/shell/symbol_glyph.h"

#include <QDropEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QKeySequence>
#include <QLineEdit>
#include <QMimeData>
#include <QPainter>
#include <QShortcut>
#include <cmath>

using namespace Qt::StringLiterals;

namespace pelko {

namespace toolbar_search_detail {

// Below the secondary text: hints and the clear glyph.
AdaptiveColor tertiaryColor()
{
    return secondaryTextColor().withOpacity(0.65);
}

bool isBlank(QChar c)
{
    return c == u' ' || c == u'\t';
}

} // namespace toolbar_search_detail

ToolbarSearch::ToolbarSearch(AppRouter &router, ToolbarRecorder &recorder, QWidget *parent)
    : QWidget(parent)
    , m_router(router)
    , m_recorder(recorder)
{
    setObjectName(u"ToolbarSearch"_s);
    setFixedHeight(int(kHeight));
    // The field's colours are set on its palette in the look of the moment, so a change of look sets them anew.
    connect(&Appearance::shared(), &Appearance::colorsChanged, this, &ToolbarSearch::refresh);

    m_glyph = new SymbolGlyph(u"magnifyingglass"_s, 13, secondaryTextColor(), this);
    m_field = new QLineEdit(this);
    m_field->setObjectName(u"searchField"_s);
    m_field->setFrame(false);
    m_field->setAttribute(Qt::WA_MacShowFocusRect, false);
    applyAppFont(m_field, 14, FontWeight::regular);
    m_field->installEventFilter(this);
    m_field->setAcceptDrops(true);

    m_clear = new StyledButton(std::make_unique<PlainBounceStyle>(), QString(), this);
    m_clear->setObjectName(u"clearSearch"_s);
    m_clear->setContent(new SymbolGlyph(u"xmark.circle.fill"_s, 13, toolbar_search_detail::tertiaryColor()));
    m_clear->setFocusPolicy(Qt::NoFocus);
    connect(m_clear, &QAbstractButton::clicked, this, &ToolbarSearch::clearQuery);
    // The hint names the key the way this desktop writes it (Ctrl+K here, ⌘K on a Mac).
    const QKeySequence focusKeys(Qt::CTRL | Qt::Key_K);
    m_hint = new OneLineText(focusKeys.toString(QKeySequence::NativeText), TextStyle{11, FontWeight::medium}, toolbar_search_detail::tertiaryColor(), this);
    m_hint->setObjectName(u"shortcutHint"_s);

    auto *layout = new QHBoxLayout(this);
    layout->setSpacing(8);
    layout->addWidget(m_glyph);
    layout->addWidget(m_field, 1);
    layout->addWidget(m_clear);
    layout->addWidget(m_hint);

    // The shortcut works wherever the focus is in the window.
    auto *focusShortcut = new QShortcut(focusKeys, this);
    focusShortcut->setContext(Qt::WindowShortcut);
    connect(focusShortcut, &QShortcut::activated, this, &ToolbarSearch::focusField);

    // Every change of the text searches, typed or set from outside the keyboard (assistive technology writes it
    // whole with setText); the field's own following of the bound query changes nothing, being that query.
    connect(m_field, &QLineEdit::textChanged, this, [this](const QString &text) {
        if (text != boundQuery())
            setBoundQuery(text);
    });
    connect(m_field, &QLineEdit::returnPressed, this, &ToolbarSearch::advanceMatch);
    connect(&m_router, &AppRouter::searchQueryChanged, this, &ToolbarSearch::followGlobalQuery);
    for (auto changed : {&AppRouter::searchQueryChanged, &AppRouter::pageQueryChanged, &AppRouter::stackChanged,
                         &AppRouter::libraryFilterChanged})
        connect(&m_router, changed, this, &ToolbarSearch::refresh);
    connect(&m_recorder, &ToolbarRecorder::changed, this, &ToolbarSearch::refresh);
    connect(&NotificationHub::shared(), &NotificationHub::posted, this, [this](const QString &name) {
        if (name == QLatin1StringView(kLanguageChangedNotification))
            refresh();
    });
    refresh();
}

void ToolbarSearch::setSearchWidth(qreal width)
{
    m_width = width;
    refresh();
}

void ToolbarSearch::setIconOnly(bool iconOnly)
{
    m_iconOnly = iconOnly;
    refresh();
}

bool ToolbarSearch::isCollapsed() const
{
    return m_iconOnly && !m_field->hasFocus() && boundQuery().isEmpty();
}

bool ToolbarSearch::isProjectPage() const
{
    const Route::Kind page = m_router.currentRoute().kind();
    return page == Route::Kind::detail || (page == Route::Kind::workspace && m_recorder.holdsProject());
}

QString ToolbarSearch::boundQuery() const
{
    return isProjectPage() ? m_router.pageQuery() : m_router.searchQuery();
}

void ToolbarSearch::setBoundQuery(const QString &query)
{
    if (isProjectPage())
        m_router.setPageQuery(query);
    else
        m_router.setSearchQuery(query);
}

QString ToolbarSearch::prompt() const
{
    return prompt(m_router.currentRoute().kind(), m_recorder.holdsProject(), m_router.libraryFilter(),
                  m_recorder.phase() == ToolbarRecorder::Phase::finished);
}

QString ToolbarSearch::prompt(Route::Kind page, bool recordingProject, const LibraryFilter &filter, bool recordingEnded)
{
    switch (page) {
    case Route::Kind::workspace:
        // Once the recording has ended its transcript is no longer live: the field searches the recording.
        if (recordingProject && recordingEnded)
            return appLocalized(u"在这条录音里搜索"_s);
        if (recordingProject)
            return appLocalized(u"在实时转录里搜索"_s);
        break;
    case Route::Kind::detail:
        return appLocalized(u"在这条录音里搜索"_s);
    case Route::Kind::events:
        return bilingualText(u"搜索 Events"_s, u"Search Events"_s);
    case Route::Kind::today:
        return bilingualText(u"在主页里搜索"_s, u"Search Home"_s);
    default:
        break;
    }
    return filter.isAll() ? bilingualText(u"搜索所有录音"_s, u"Search all recordings"_s)
                          : bilingualText(u"在这个分类里搜索"_s, u"Search this category"_s);
}

QString ToolbarSearch::droppedText(const QString &text)
{
    QStringView line = QStringView(text);
    if (const qsizetype end = line.indexOf(u'\n'); end >= 0)
        line = line.first(end);
    while (!line.isEmpty() && toolbar_search_detail::isBlank(line.front()))
        line = line.sliced(1);
    while (!line.isEmpty() && toolbar_search_detail::isBlank(line.back()))
        line.chop(1);
    // Characters as the reader sees them: an emoji or an accented letter is one.
    return graphemePrefix(line.toString(), kDroppedTextLimit);
}

void ToolbarSearch::advanceMatch()
{
    if (isProjectPage())
        m_router.setPageSearchAdvance(m_router.pageSearchAdvance() + 1);
}

void ToolbarSearch::cancelSearch()
{
    setBoundQuery(QString());
    m_field->clearFocus();
}

void ToolbarSearch::clearQuery()
{
    setBoundQuery(QString());
}

void ToolbarSearch::takeDroppedText(const QString &text)
{
    const QString query = droppedText(text);
    if (query.isEmpty())
        return;
    setBoundQuery(query);
    focusField();
}

void ToolbarSearch::followGlobalQuery()
{
    if (m_router.searchQuery().isEmpty())
        return;
    const Route::Kind page = m_router.currentRoute().kind();
    if (page != Route::Kind::home && page != Route::Kind::today && page != Route::Kind::events)
        m_router.navigate(Route::home());
}

void ToolbarSearch::focusField()
{
    m_field->show();
    m_field->setFocus(Qt::ShortcutFocusReason);
    refresh();
}

void ToolbarSearch::refresh()
{
    const QString query = boundQuery();
    // Rewriting the text the user is typing would move the cursor.
    if (m_field->text() != query)
        m_field->setText(query);
    const QString placeholder = prompt();
    if (m_field->placeholderText() != placeholder)
        m_field->setPlaceholderText(placeholder);
    // A placeholder reaches a screen reader only as the description; the field is named by it. Qt tells assistive
    // technology of every name set, the same one too, so a name is set only when it says something new.
    if (m_field->accessibleName() != placeholder)
        m_field->setAccessibleName(placeholder);
    // Nothing tells a screen reader that a placeholder changed: the description is given, so that it follows the
    // page instead of keeping the first page's.
    if (m_field->accessibleDescription() != placeholder)
        m_field->setAccessibleDescription(placeholder);
    QPalette palette = m_field->palette();
    const ColorScheme scheme = Appearance::currentColorScheme();
    palette.setColor(QPalette::Base, Qt::transparent);
    palette.setColor(QPalette::Text, primaryTextColor().resolved(scheme));
    palette.setColor(QPalette::PlaceholderText, secondaryTextColor().resolved(scheme));
    m_field->setPalette(palette);

    const bool collapsed = isCollapsed();
    m_field->setVisible(!collapsed);
    m_clear->setVisible(!collapsed && !query.isEmpty());
    if (const QString tip = appLocalized(u"清除"_s); m_clear->toolTip() != tip)
        m_clear->setToolTip(tip);
    if (const QString name = appLocalized(u"清除搜索"_s); m_clear->accessibleName() != name)
        m_clear->setAccessibleName(name);
    m_hint->setVisible(!collapsed && query.isEmpty());
    const int margin = collapsed ? 0 : 12;
    layout()->setContentsMargins(margin, 0, margin, 0);
    if (collapsed)
        layout()->setAlignment(m_glyph, Qt::AlignHCenter);
    setFixedWidth(int(std::lround(collapsed ? kHeight : m_iconOnly ? kIconOnlyWidth : m_width)));
    update();
}

void ToolbarSearch::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const AdaptiveColor fill = m_field->hasFocus() ? themePanelHoverFill() : themePanelFill();
    painter.fillPath(capsulePath(rect()), fill.resolved(Appearance::currentColorScheme()));
}

void ToolbarSearch::mousePressEvent(QMouseEvent *event)
{
    focusField();
    QWidget::mousePressEvent(event);
}

bool ToolbarSearch::eventFilter(QObject *watched, QEvent *event)
{
    if (watched != m_field)
        return QWidget::eventFilter(watched, event);
    switch (event->type()) {
    case QEvent::FocusIn:
    case QEvent::FocusOut:
        refresh();
        break;
    case QEvent::KeyPress:
        if (static_cast<QKeyEvent *>(event)->key() == Qt::Key_Escape) {
            cancelSearch();
            return true;
        }
        break;
    case QEvent::DragEnter:
    case QEvent::DragMove: {
        auto *drag = static_cast<QDropEvent *>(event);
        const QMimeData *mime = drag->mimeData();
        if (mime && mime->hasText() && !mime->hasFormat(QString::fromLatin1(kExportDragType)))
            drag->acceptProposedAction();
        else
            drag->ignore();
        return true;
    }
    case QEvent::Drop: {
        auto *drop = static_cast<QDropEvent *>(event);
        const QMimeData *mime = drop->mimeData();
        if (!mime || !mime->hasText() || mime->hasFormat(QString::fromLatin1(kExportDragType))) {
            drop->ignore();
            return true;
        }
        drop->acceptProposedAction();
        takeDroppedText(mime->text());
        return true;
    }
    default:
        break;
    }
    return QWidget::eventFilter(watched, event);
}

} // namespace pelko
