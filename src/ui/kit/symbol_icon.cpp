#include "ui/kit/symbol_icon.h"

#include "ui/kit/symbol_pixmap_file.h"

#include <QColor>
#include <QCoreApplication>
#include <QDateTime>
#include <QFileInfo>
#include <QGuiApplication>
#include <QIconEngine>
#include <QPalette>
#include <QHash>
#include <QImage>
#include <QPainter>
#include <QPixmap>
#include <QPixmapCache>
#include <QStandardPaths>
#include <cmath>

using namespace Qt::StringLiterals;

namespace pelko {
namespace symbol_icon_detail {

// The theme our install script brings; used when the desktop names none (bare X sessions, offscreen runs).
constexpr auto kBundledTheme = "Adwaita";

const QHash<QString, QString> &table()
{
    // Symbolic icons: one-colour shapes, like the symbols they stand for. ":/" entries are our own.
    static const QHash<QString, QString> names{
        {u"checkmark"_s, u"object-select-symbolic"_s},
        {u"sun.max"_s, u"weather-clear-symbolic"_s},
        {u"checkmark.circle.fill"_s, u"emblem-default-symbolic"_s},
        // The theme draws its check box and radio outlines at a third of their colour, too faint for a box the user
        // ticks: ours take the whole colour.
        {u"square"_s, u":/icons/square.svg"_s},
        {u"checkmark.square.fill"_s, u"checkbox-checked-symbolic"_s},
        {u"person.crop.circle.badge.exclamationmark"_s, u"avatar-default-symbolic"_s},
        {u"person.crop.circle.badge.xmark"_s, u"avatar-default-symbolic"_s},
        {u"wifi.slash"_s, u"network-wireless-offline-symbolic"_s},
        {u"checkmark.seal.fill"_s, u":/icons/checkmark.seal.fill.svg"_s},
        {u"globe"_s, u":/icons/globe.svg"_s},
        {u"graduationcap.fill"_s, u":/icons/graduationcap.fill.svg"_s},
        {u"graduationcap"_s, u":/icons/graduationcap.fill.svg"_s},
        {u"briefcase.fill"_s, u":/icons/briefcase.fill.svg"_s},
        {u"cup.and.saucer"_s, u":/icons/cup.and.saucer.svg"_s},
        {u"arrow.uturn.backward"_s, u"edit-undo-symbolic"_s},
        {u"chevron.up.chevron.down"_s, u":/icons/chevron.up.chevron.down.svg"_s},
        {u"waveform"_s, u"audio-x-generic-symbolic"_s},
        {u"film"_s, u"video-x-generic-symbolic"_s},
        {u"doc.richtext"_s, u"x-office-document-symbolic"_s},
        {u"doc.text"_s, u"emblem-documents-symbolic"_s},
        {u"doc.plaintext"_s, u"text-x-generic-symbolic"_s},
        {u"doc.text.magnifyingglass"_s, u"edit-find-symbolic"_s},
        {u"text.alignleft"_s, u"format-justify-left-symbolic"_s},
        {u"captions.bubble"_s, u"media-view-subtitles-symbolic"_s},
        {u"captions.bubble.fill"_s, u"media-view-subtitles-symbolic"_s},
        {u"character.bubble"_s, u"preferences-desktop-locale-symbolic"_s},
        {u"character.bubble.fill"_s, u"preferences-desktop-locale-symbolic"_s},
        {u"arrow.down"_s, u"go-down-symbolic"_s},
        {u"chevron.up"_s, u"pan-up-symbolic"_s},
        {u"doc.on.clipboard"_s, u"edit-paste-symbolic"_s},
        {u"mic"_s, u":/icons/mic.svg"_s},
        {u"mic.fill"_s, u":/icons/mic.fill.svg"_s},
        {u"chevron.backward"_s, u"go-previous-symbolic"_s},
        {u"chevron.forward"_s, u"go-next-symbolic"_s},
        {u"magnifyingglass"_s, u"system-search-symbolic"_s},
        {u"xmark.circle.fill"_s, u"process-stop-symbolic"_s},
        {u"pause.fill"_s, u"media-playback-pause-symbolic"_s},
        {u"play.fill"_s, u"media-playback-start-symbolic"_s},
        {u"cpu"_s, u"computer-symbolic"_s},
        {u"cloud.fill"_s, u"weather-overcast-symbolic"_s},
        {u"stop.fill"_s, u"media-playback-stop-symbolic"_s},
        {u"square.and.arrow.up"_s, u"send-to-symbolic"_s},
        {u"square.and.arrow.up.on.square"_s, u"send-to-symbolic"_s},
        {u"trash"_s, u"user-trash-symbolic"_s},
        {u"folder.fill"_s, u"folder-symbolic"_s},
        {u"folder.fill.badge.plus"_s, u"folder-new-symbolic"_s},
        {u"plus.circle.fill"_s, u"list-add-symbolic"_s},
        {u"minus.circle.fill"_s, u"list-remove-symbolic"_s},
        {u"square.on.square"_s, u"edit-copy-symbolic"_s},
        {u"info.circle"_s, u"dialog-information-symbolic"_s},
        {u"mappin.and.ellipse"_s, u"find-location-symbolic"_s},
        {u"person"_s, u"avatar-default-symbolic"_s},
        {u"bell"_s, u"preferences-system-notifications-symbolic"_s},
        {u"paintpalette"_s, u"color-select-symbolic"_s},
        {u"xmark"_s, u"window-close-symbolic"_s},
        {u"minus"_s, u"window-minimize-symbolic"_s},
        {u"arrow.down.right.and.arrow.up.left"_s, u"view-restore-symbolic"_s},
        {u"tray.and.arrow.down.fill"_s, u":/icons/tray.and.arrow.down.fill.svg"_s},
        {u"tray"_s, u":/icons/tray.svg"_s},
        {u"tray.full"_s, u":/icons/tray.svg"_s},
        // The theme's open envelope is drawn in hairlines that greyed out in a menu fade to almost nothing.
        {u"envelope.open"_s, u":/icons/envelope.open.svg"_s},
        {u"arrow.down.app.fill"_s, u":/icons/arrow.down.app.fill.svg"_s},
        // The format toolbar and the editor's block kinds.
        {u"sparkles"_s, u":/icons/sparkles.svg"_s},
        {u"sparkle"_s, u":/icons/sparkle.svg"_s},
        {u"chevron.right"_s, u"go-next-symbolic"_s},
        {u"bold"_s, u"format-text-bold-symbolic"_s},
        {u"italic"_s, u"format-text-italic-symbolic"_s},
        {u"strikethrough"_s, u"format-text-strikethrough-symbolic"_s},
        {u"doc.on.doc"_s, u"edit-copy-symbolic"_s},
        {u"ellipsis"_s, u"view-more-symbolic"_s},
        {u"rectangle.on.rectangle"_s, u"edit-copy-symbolic"_s},
        {u"rectangle.on.rectangle.angled"_s, u"edit-copy-symbolic"_s},
        {u"square.stack.3d.up"_s, u"view-paged-symbolic"_s},
        {u"plus"_s, u"list-add-symbolic"_s},
        {u"pencil"_s, u"document-edit-symbolic"_s},
        {u"clock.arrow.circlepath"_s, u"document-open-recent-symbolic"_s},
        {u"chevron.down"_s, u"pan-down-symbolic"_s},
        {u"chevron.up"_s, u"pan-up-symbolic"_s},
        {u"clock"_s, u"document-open-recent-symbolic"_s},
        {u"clock.fill"_s, u"document-open-recent-symbolic"_s},
        {u"calendar"_s, u"x-office-calendar-symbolic"_s},
        {u"calendar.day.timeline.left"_s, u"x-office-calendar-symbolic"_s},
        {u"pencil.and.list.clipboard"_s, u"view-list-symbolic"_s},
        {u"photo"_s, u"image-x-generic-symbolic"_s},
        {u"tablecells"_s, u"x-office-spreadsheet-symbolic"_s},
        {u"doc"_s, u"text-x-generic-symbolic"_s},
        {u"keyboard"_s, u"input-keyboard-symbolic"_s},
        {u"bell.badge.fill"_s, u"preferences-system-notifications-symbolic"_s},
        {u"bell.fill"_s, u"preferences-system-notifications-symbolic"_s},
        {u"alarm.fill"_s, u"alarm-symbolic"_s},
        {u"calendar.badge.clock"_s, u"x-office-calendar-symbolic"_s},
        // The events page's empty state and its Today section.
        {u"calendar.badge.checkmark"_s, u":/icons/calendar.badge.checkmark.svg"_s},
        {u"star.circle.fill"_s, u":/icons/star.circle.fill.svg"_s},
        {u"location.fill"_s, u"mark-location-symbolic"_s},
        {u"arrow.up"_s, u"go-up-symbolic"_s},
        {u"arrowtriangle.up.fill"_s, u":/icons/arrowtriangle.up.fill.svg"_s},
        {u"arrowtriangle.down.fill"_s, u":/icons/arrowtriangle.down.fill.svg"_s},
        {u"questionmark.bubble"_s, u":/icons/questionmark.bubble.svg"_s},
        {u"exclamationmark.bubble"_s, u"dialog-warning-symbolic"_s},
        {u"textformat.size.larger"_s, u":/icons/textformat.svg"_s},
        {u"textformat"_s, u":/icons/textformat.svg"_s},
        {u"textformat.size.smaller"_s, u":/icons/textformat.svg"_s},
        {u"textformat.alt"_s, u":/icons/textformat.svg"_s},
        {u"text.below.photo"_s, u"insert-text-symbolic"_s},
        {u"list.bullet"_s, u"view-list-bullet-symbolic"_s},
        {u"list.number"_s, u"view-list-ordered-symbolic"_s},
        {u"checklist"_s, u":/icons/checklist.svg"_s},
        {u"text.quote"_s, u":/icons/text.quote.svg"_s},
        {u"chevron.left.forwardslash.chevron.right"_s, u":/icons/code.svg"_s},
        {u"rectangle.topthird.inset.filled"_s, u":/icons/header.svg"_s},
        {u"rectangle.bottomthird.inset.filled"_s, u":/icons/footer.svg"_s},
        // The recording workspace's status strip, notices and floating captions.
        {u"circle.fill"_s, u":/icons/circle.fill.svg"_s},
        {u"pause.circle.fill"_s, u"media-playback-pause-symbolic"_s},
        {u"play.circle.fill"_s, u"media-playback-start-symbolic"_s},
        {u"stop.circle.fill"_s, u"media-playback-stop-symbolic"_s},
        {u"waveform.slash"_s, u"microphone-sensitivity-muted-symbolic"_s},
        {u"exclamationmark.triangle"_s, u"dialog-warning-symbolic"_s},
        {u"exclamationmark.circle"_s, u"dialog-error-symbolic"_s},
        {u"exclamationmark.circle.fill"_s, u"dialog-error-symbolic"_s},
        {u"checkmark.circle"_s, u"emblem-ok-symbolic"_s},
        {u"square"_s, u":/icons/square.svg"_s},
        {u"alarm"_s, u"alarm-symbolic"_s},
        {u"pin"_s, u":/icons/pin.svg"_s},
        {u"pin.fill"_s, u"view-pin-symbolic"_s},
        {u"line.3.horizontal"_s, u"open-menu-symbolic"_s},
        {u"pin.slash"_s, u":/icons/pin.slash.svg"_s},
        {u"circle.lefthalf.filled"_s, u"display-brightness-symbolic"_s},
        {u"gearshape.2"_s, u"emblem-system-symbolic"_s},
        {u"circle"_s, u":/icons/circle.svg"_s},
        {u"square"_s, u":/icons/square.svg"_s},
        {u"exclamationmark.triangle.fill"_s, u"dialog-warning-symbolic"_s},
        {u"arrow.triangle.2.circlepath"_s, u"view-refresh-symbolic"_s},
        {u"arrow.clockwise"_s, u"view-refresh-symbolic"_s},
        // The chat's rows, remedies and side-panel control.
        {u"hand.thumbsup"_s, u":/icons/hand.thumbsup.svg"_s},
        {u"hand.thumbsup.fill"_s, u":/icons/hand.thumbsup.fill.svg"_s},
        {u"hand.thumbsdown"_s, u":/icons/hand.thumbsdown.svg"_s},
        {u"hand.thumbsdown.fill"_s, u":/icons/hand.thumbsdown.fill.svg"_s},
        {u"bubble.left.and.bubble.right"_s, u":/icons/bubble.left.and.bubble.right.svg"_s},
        {u"square.and.pencil"_s, u"document-edit-symbolic"_s},
        {u"laptopcomputer"_s, u"computer-symbolic"_s},
        {u"laptopcomputer.and.iphone"_s, u"computer-symbolic"_s},
        {u"iphone"_s, u"phone-apple-iphone-symbolic"_s},
        {u"ipad"_s, u"computer-apple-ipad-symbolic"_s},
        {u"applewatch"_s, u"preferences-system-time-symbolic"_s},
        {u"pc"_s, u"video-display-symbolic"_s},
        {u"gearshape"_s, u"emblem-system-symbolic"_s},
        // The flashcards' star and the end of a card round. Our own outline: the theme's empty star is drawn at a
        // third of its colour, too faint to see once tinted in a quiet colour.
        {u"star"_s, u":/icons/star.svg"_s},
        {u"star.fill"_s, u"starred-symbolic"_s},
        {u"rectangle.stack"_s, u"view-paged-symbolic"_s},
        // The review history's badges and its Unstar, the practice's "I don't know". Our own mark: the theme's
        // question icon is a mark in a diamond, which beside a text reads as the sign of a glyph the font lacks.
        {u"questionmark"_s, u":/icons/questionmark.svg"_s},
        // The account menu's Get Help.
        {u"questionmark.circle"_s, u"help-browser-symbolic"_s},
        {u"arrow.counterclockwise"_s, u"object-rotate-left-symbolic"_s},
        {u"star.slash"_s, u":/icons/star.svg"_s},
        // The help centre and the privacy summary.
        {u"envelope.fill"_s, u"mail-unread-symbolic"_s},
        {u"bubble.left.and.exclamationmark.bubble.right"_s, u"chat-message-new-symbolic"_s},
        {u"lock.icloud"_s, u"system-lock-screen-symbolic"_s},
        {u"chevron.left"_s, u"go-previous-symbolic"_s},
        {u"icloud"_s, u":/icons/icloud.svg"_s},
        {u"icloud.slash"_s, u":/icons/icloud.slash.svg"_s},
        {u"checkmark.icloud.fill"_s, u":/icons/checkmark.icloud.fill.svg"_s},
        {u"arrow.triangle.2.circlepath.icloud"_s, u":/icons/arrow.triangle.2.circlepath.icloud.svg"_s},
        {u"paperplane"_s, u"mail-send-symbolic"_s},
        // The library card's folder suggestion and terms count.
        {u"folder.badge.plus"_s, u"folder-new-symbolic"_s},
        {u"return"_s, u":/icons/return.svg"_s},
        {u"character.book.closed"_s, u"accessories-dictionary-symbolic"_s},
        // The practice result's Previous, Next and Start over.
        {u"arrow.left"_s, u"go-previous-symbolic"_s},
        {u"arrow.right"_s, u"go-next-symbolic"_s},
        {u"arrow.forward"_s, u"go-next-symbolic"_s},
        {u"arrow.counterclockwise.circle"_s, u"object-rotate-left-symbolic"_s},
        // The feedback form: its kinds of report, the privacy note and the thank-you heart.
        {u"lightbulb"_s, u":/icons/lightbulb.svg"_s},
        {u"lightbulb.fill"_s, u":/icons/lightbulb.fill.svg"_s},
        {u"ladybug"_s, u":/icons/ladybug.svg"_s},
        {u"hand.tap"_s, u":/icons/hand.tap.svg"_s},
        {u"speedometer"_s, u"power-profile-performance-symbolic"_s},
        {u"ellipsis.bubble"_s, u":/icons/ellipsis.bubble.svg"_s},
        {u"lock.shield"_s, u":/icons/lock.shield.svg"_s},
        {u"heart.circle.fill"_s, u":/icons/heart.circle.fill.svg"_s},
        // The feedback form's screenshot tile and its menu.
        {u"photo.badge.plus"_s, u"insert-image-symbolic"_s},
        {u"photo.on.rectangle"_s, u"image-x-generic-symbolic"_s},
        {u"folder"_s, u"folder-symbolic"_s},
        // The sidebar's Home row by the time of day, and its library tray while selected.
        {u"sun.min.fill"_s, u"daytime-sunrise-symbolic"_s},
        {u"sun.max.fill"_s, u"weather-clear-symbolic"_s},
        {u"moon.fill"_s, u"night-light-symbolic"_s},
        {u"moon.stars.fill"_s, u"weather-clear-night-symbolic"_s},
        {u"moon.zzz.fill"_s, u"night-light-symbolic"_s},
        {u"tray.full.fill"_s, u":/icons/tray.svg"_s},
        // The upload page's drop area and its signed-out note.
        {u"arrow.up.doc"_s, u"document-send-symbolic"_s},
        {u"person.crop.circle"_s, u"avatar-default-symbolic"_s},
        // The what's-new pages: the topic tiles and the clip player's Next.
        {u"bubble.left.and.text.bubble.right.fill"_s, u"chat-message-new-symbolic"_s},
        {u"doc.text.fill"_s, u"emblem-documents-symbolic"_s},
        {u"lock.fill"_s, u"system-lock-screen-symbolic"_s},
        {u"paintpalette.fill"_s, u"color-select-symbolic"_s},
        {u"forward.fill"_s, u"media-seek-forward-symbolic"_s},
    };
    return names;
}

void ensureIconTheme()
{
    static const bool done = [] {
        QStringList paths = QIcon::themeSearchPaths();
        const QStringList dataFolders =
            QStandardPaths::locateAll(QStandardPaths::GenericDataLocation, u"icons"_s, QStandardPaths::LocateDirectory);
        for (const QString &folder : dataFolders) {
            if (!paths.contains(folder))
                paths.append(folder);
        }
        QIcon::setThemeSearchPaths(paths);
        const QString bundled = QString::fromLatin1(kBundledTheme);
        if (QIcon::themeName().isEmpty() || QIcon::themeName() == u"hicolor")
            QIcon::setThemeName(bundled);
        else if (QIcon::fallbackThemeName().isEmpty())
            QIcon::setFallbackThemeName(bundled);
        return true;
    }();
    Q_UNUSED(done);
}

// The picture our resources have for a symbol, in whatever colour it was drawn. Made once per name: each new QIcon
// parses the picture again for every size it is asked for, while one kept keeps its pictures.
QIcon sourceIcon(const QString &name)
{
    static QHash<QString, QIcon> made;
    if (const auto found = made.constFind(name); found != made.cend())
        return *found;
    const QString source = table().value(name);
    if (source.isEmpty())
        return {};
    // Every symbol is our own picture: a freedesktop name is drawn from the copy of its symbolic icon we ship, since
    // the desktop's icon theme may name a theme that is not installed or lack the name, and the symbols stand for
    // the program's own controls whatever the desktop looks like.
    const QIcon icon(source.startsWith(u":/") ? source : u":/icons/symbolic/"_s + source + u".svg"_s);
    made.insert(name, icon);
    // Qt's own dialogs and the style still draw the desktop's theme, with the one we install behind it.
    ensureIconTheme();
    return icon;
}

// The pictures of the last run (see keepSymbolPixmapsIn()); empty until a file is named.
struct KeptSymbols
{
    QString path;
    bool loaded = false;
    SymbolPixmapFile file;
};

KeptSymbols &kept()
{
    static KeptSymbols symbols;
    return symbols;
}

QString stampOf(const QFileInfo &info)
{
    return info.filePath() + u' ' + QString::number(info.size()) + u' ' +
           QString::number(info.lastModified().toMSecsSinceEpoch());
}

// What the kept pictures were drawn from: this program (its symbol table and the pictures in its resources) and
// Qt's drawing of them.
QString keptSymbolsStamp()
{
    return QStringList{QString::fromLatin1(qVersion()), stampOf(QFileInfo(QCoreApplication::applicationFilePath()))}
        .join(u'\n');
}

SymbolPixmapFile *keptFile()
{
    KeptSymbols &symbols = kept();
    if (symbols.path.isEmpty())
        return nullptr;
    if (!symbols.loaded) {
        symbols.loaded = true;
        symbols.file.load(symbols.path, keptSymbolsStamp());
    }
    return &symbols.file;
}

// Whether the symbol has a picture: one was kept from the last run, or its source is found now.
bool hasPicture(const QString &name)
{
    const SymbolPixmapFile *file = keptFile();
    return (file && file->knows(name)) || !sourceIcon(name).isNull();
}

// The symbol's shape painted into `rect` (kept square and centred) in `color`. The picture is looked up only when
// neither this run's cache nor the last run's file has the tinted one.
void paintTinted(QPainter &painter, const QRectF &rect, const QString &name, const QColor &color)
{
    const qreal side = std::min(rect.width(), rect.height());
    if (side <= 0)
        return;
    const qreal dpr = painter.device() ? painter.device()->devicePixelRatioF() : 1.0;
    const int pixels = int(std::ceil(side * dpr));
    const QString key =
        u"pelko-symbol:%1:%2:%3"_s.arg(name).arg(pixels).arg(qulonglong(color.rgba()), 8, 16, QLatin1Char('0'));
    QPixmap tinted;
    if (!QPixmapCache::find(key, &tinted)) {
        SymbolPixmapFile *file = keptFile();
        QImage image = file ? file->take(key) : QImage();
        if (image.isNull()) {
            const QIcon icon = sourceIcon(name);
            if (icon.isNull())
                return;
            image = icon.pixmap(QSize(pixels, pixels)).toImage().convertToFormat(QImage::Format_ARGB32_Premultiplied);
            if (image.size() != QSize(pixels, pixels))
                image = image.scaled(pixels, pixels, Qt::KeepAspectRatio, Qt::SmoothTransformation);
            {
                QPainter tint(&image);
                tint.setCompositionMode(QPainter::CompositionMode_SourceIn);
                tint.fillRect(image.rect(), color);
            }
            if (file)
                file->add(key, image);
        }
        tinted = QPixmap::fromImage(std::move(image));
        QPixmapCache::insert(key, tinted);
    }
    const QRectF target(rect.center() - QPointF(side / 2, side / 2), QSizeF(side, side));
    painter.save();
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawPixmap(target, tinted, QRectF(tinted.rect()));
    painter.restore();
}

// A symbol drawn in the colour of its place whenever it is drawn: the icon theme's pictures keep the one colour
// they were made in (dark), which vanishes on a dark menu. Without colours of its own it takes the application's
// palette as it is at that moment, so an icon made in the light look shows right after a switch to the dark one.
class SymbolIconEngine : public QIconEngine
{
public:
    struct Tint
    {
        QColor normal, active, disabled;
    };

    SymbolIconEngine(const QString &name, const Tint &tint, int largest)
        : m_name(name), m_tint(tint), m_largest(largest)
    {
    }

    void paint(QPainter *painter, const QRect &rect, QIcon::Mode mode, QIcon::State) override
    {
        paintTinted(*painter, QRectF(rect), m_name, color(mode));
    }
    QPixmap pixmap(const QSize &size, QIcon::Mode mode, QIcon::State state) override
    {
        return scaledPixmap(size, mode, state, 1.0);
    }
    QPixmap scaledPixmap(const QSize &size, QIcon::Mode mode, QIcon::State, qreal scale) override
    {
        const QSize pixels = (QSizeF(actualSize(size, mode, QIcon::Off)) * scale).toSize();
        if (pixels.isEmpty())
            return {};
        QPixmap pixmap(pixels);
        pixmap.setDevicePixelRatio(scale);
        pixmap.fill(Qt::transparent);
        QPainter painter(&pixmap);
        paintTinted(painter, QRectF(QPointF(0, 0), QSizeF(pixels) / scale), m_name, color(mode));
        painter.end();
        return pixmap;
    }
    QSize actualSize(const QSize &size, QIcon::Mode, QIcon::State) override
    {
        return m_largest > 0 ? size.boundedTo(QSize(m_largest, m_largest)) : size;
    }
    QString iconName() override { return m_name; }
    bool isNull() override { return !hasPicture(m_name); }
    QIconEngine *clone() const override { return new SymbolIconEngine(*this); }
    QString key() const override { return QString::fromLatin1(kEngineKey); }

    static constexpr auto kEngineKey = "pelko.symbol";

private:
    QColor color(QIcon::Mode mode) const
    {
        if (m_tint.normal.isValid()) {
            if (mode == QIcon::Disabled) {
                QColor faded = m_tint.disabled.isValid() ? m_tint.disabled : m_tint.normal;
                if (!m_tint.disabled.isValid())
                    faded.setAlphaF(faded.alphaF() * 0.4f);
                return faded;
            }
            if ((mode == QIcon::Active || mode == QIcon::Selected) && m_tint.active.isValid())
                return m_tint.active;
            return m_tint.normal;
        }
        // Selected is the mode of a chosen row of a list, drawn on the highlight; Active is a button under the
        // pointer or in focus, drawn on its usual background.
        const QPalette palette = QGuiApplication::palette();
        switch (mode) {
        case QIcon::Disabled:
            return palette.color(QPalette::Disabled, QPalette::Text);
        case QIcon::Selected:
            return palette.color(QPalette::HighlightedText);
        case QIcon::Normal:
        case QIcon::Active:
            break;
        }
        return palette.color(QPalette::Text);
    }

    QString m_name;
    Tint m_tint;
    int m_largest = 0;
};

QIcon makeIcon(const QString &name, const SymbolIconEngine::Tint &tint, int largest)
{
    // The picture itself is read when the icon is first drawn and neither cache has it.
    if (!hasPicture(name))
        return {};
    return QIcon(new SymbolIconEngine(name, tint, largest));
}

} // namespace symbol_icon_detail

QString symbolIconSource(const QString &name)
{
    return symbol_icon_detail::table().value(name);
}

QIcon symbolIcon(const QString &name)
{
    return symbol_icon_detail::makeIcon(name, {}, 0);
}

QIcon tintedSymbolIcon(const QString &name, int size, const QColor &color, const QColor &active,
                       const QColor &disabled)
{
    return symbol_icon_detail::makeIcon(name, {color, active, disabled}, size);
}

std::optional<QString> symbolNameOf(const QIcon &icon)
{
    // Only our engine names an icon by a name of the table; a theme icon is named by its freedesktop name.
    const QString name = icon.name();
    if (icon.isNull() || name.isEmpty() || symbolIconSource(name).isEmpty())
        return std::nullopt;
    return name;
}

void paintSymbol(QPainter &painter, const QRectF &rect, const QString &name, const QColor &color)
{
    symbol_icon_detail::paintTinted(painter, rect, name, color);
}

QImage keptPicture(const QString &key)
{
    SymbolPixmapFile *file = symbol_icon_detail::keptFile();
    return file ? file->take(key) : QImage();
}

void keepPicture(const QString &key, const QImage &image)
{
    if (SymbolPixmapFile *file = symbol_icon_detail::keptFile())
        file->add(key, image);
}

bool saveKeptSymbolPixmaps()
{
    symbol_icon_detail::KeptSymbols &symbols = symbol_icon_detail::kept();
    return symbols.loaded && symbols.file.save();
}

void keepSymbolPixmapsIn(const QString &path)
{
    symbol_icon_detail::KeptSymbols &symbols = symbol_icon_detail::kept();
    symbols = {};
    symbols.path = path;
    static bool connected = false;
    if (!path.isEmpty() && !connected && QCoreApplication::instance()) {
        connected = true;
        QObject::connect(QCoreApplication::instance(), &QCoreApplication::aboutToQuit, [] {
            saveKeptSymbolPixmaps();
        });
    }
}

} // namespace pelko
