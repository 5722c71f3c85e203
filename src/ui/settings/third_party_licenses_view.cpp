/*
 * Builds the licences page as a header row with the title and close button above a scrolling
 * column that holds one block per entry. The data comes from entries(), which joins the bundled
 * notice files into finished strings; the constructor passes each entry to makeEntry, which stacks
 * its name, use line, optional link and a panel from licensePanel. Text travels by value from
 * resource file to Entry to text box, so no widget reads a file itself. Widgets are created
 * without a parent and belong to whichever layout or container takes them in.
 */
#include "ui/settings/third_party_licenses_view.h"

#include "core/bilingual_text.h"
#include "core/private_files.h"
#include "ui/kit/appearance.h"
#include "ui/kit/button_styles.h"
#include "ui/kit/styled_button.h"
#include "ui/kit/theme_colors.h"
#include "ui/settings/sheet_parts.h"

#include <QFile>
#include <QFontDatabase>
#include <QHBoxLayout>
#include <QLabel>
#include <QPalette>
#include <QFontMetricsF>
#include <QPlainTextEdit>
#include <QTextDocument>
#include <algorithm>
#include <cmath>
#include <QUrl>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace pelko {

namespace third_party_licenses_view_detail {

// The close button: the symbol alone, secondary, in a 32-point square that takes the click.
class CloseStyle final : public PlainBounceStyle
{
public:
    // Size and weight apply to the symbol; height and fixedWidth must stay equal for the click
    // area to remain square.
    std::optional<TextStyle> textStyle() const override { return TextStyle{13, FontWeight::bold}; }
    std::optional<qreal> height() const override { return 32; }
    std::optional<qreal> fixedWidth() const override { return 32; }
    std::optional<QColor> foreground(const ButtonState &) const override { return secondaryTextColor().color(); }
};

// A licence text in a box of its own that scrolls: only the lines in sight are laid out and drawn. The notices
// hold about a million characters (Qt's alone some 370,000), which a label, or any text sized to show all of
// itself, lays out whole before the page can open (seconds). A short text gets a box its height; selectable and
// copyable as a whole.
class LicenseText final : public QPlainTextEdit
{
public:
    static constexpr int kMaxHeight = 320;

    // Sets up the box in full before it is shown and fixes its height once, from the text and font
    // given here. Changing the text or the font later would leave the old height in place.
    LicenseText(const QString &text, const QFont &font)
    {
        setReadOnly(true);
        setFrameShape(QFrame::NoFrame);
        // There is no way to scroll sideways, so the two wrap settings below have to keep every
        // line within the width. Wrapping anywhere as a fallback breaks a long address or a ruler
        // of dashes that has no word boundary.
        setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        setLineWrapMode(QPlainTextEdit::WidgetWidth);
        setWordWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
        // Set after setReadOnly, which chooses interaction flags of its own; these replace them.
        setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
        setFocusPolicy(Qt::ClickFocus);
        setFont(font);
        // The height computed below counts text lines only, so a document margin would push the
        // last line out of a box meant to fit.
        document()->setDocumentMargin(0);
        setPlainText(text);
        // Its lines as written; a line that wraps makes the box scroll a little instead of growing.
        const qsizetype lines = text.count(u'\n') + 1;
        // With a line spacing of 14, ten lines need 142 pixels and get a box of that height, while
        // 23 lines need 324 and are cut to 320 and scroll. An empty text still counts as one line,
        // so the box never collapses to nothing.
        const qreal needed = QFontMetricsF(font).lineSpacing() * qreal(lines) + 2;
        setFixedHeight(int(std::min<qreal>(std::ceil(needed), kMaxHeight)));
        // Together with the transparent Base colour set in licensePanel, this lets the panel's
        // fill show through behind the text.
        viewport()->setAutoFillBackground(false);
    }
};

} // namespace third_party_licenses_view_detail

// Trimming takes white space off both ends, including the indentation of a first line. Text that
// will follow other text goes through rawResourceText instead, which leaves it as it is.
QString licenseResourceText(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QString();
    // Bytes that are not valid UTF-8 become replacement characters; they do not make the read
    // fail.
    return QString::fromUtf8(file.readAll()).trimmed();
}

// The returned panel has no parent yet, so the caller must add it to a layout or take ownership.
// `fill` is moved into the panel as a function, not as a colour already worked out.
QWidget *licensePanel(const QString &text, std::function<AdaptiveColor()> fill)
{
    auto *panel = new SheetPanel(14, std::move(fill));
    auto *layout = new QVBoxLayout(panel);
    layout->setContentsMargins(14, 14, 14, 14);
    // Not an app-font text: the system's monospaced face, the same in both looks.
    QFont mono = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    // A pixel size replaces whatever point size the system font came with. It has to be set before
    // LicenseText is built, because the box height is measured from this font.
    mono.setPixelSize(12);
    auto *label = new third_party_licenses_view_detail::LicenseText(text, mono);
    label->setObjectName(u"licenseText"_s);
    // A text a keyboard user scrolls and a screen reader reads: named as what it holds.
    label->setAccessibleName(bilingualText(u"许可证文本"_s, u"License text"_s));
    // color() yields a plain QColor for one moment, so the palette has to be built again whenever
    // the colours change. Starting from the label's own palette keeps its other roles, such as the
    // selection colours.
    const auto applyColor = [label] {
        QPalette palette = label->palette();
        palette.setColor(QPalette::Text, primaryTextColor().withOpacity(0.85).color());
        palette.setColor(QPalette::Base, Qt::transparent);
        label->setPalette(palette);
    };
    // The signal reports later changes only; this call gives the first colours.
    applyColor();
    // The label is the context object, so the connection ends with it and the captured pointer is
    // never used after the label is gone.
    QObject::connect(&Appearance::shared(), &Appearance::colorsChanged, label, applyColor);
    layout->addWidget(label);
    return panel;
}


// The notice of a work: its copyright files as the distribution ships them, then the full texts of the licences
// they only name (the distribution keeps those in one place, which a user of another system may not have).
QString ThirdPartyLicensesView::noticeText(const QStringList &copyrights, const QStringList &licenses)
{
    QStringList parts;
    for (const QString &name : copyrights)
        parts.append(licenseResourceText(u":/legal/"_s + name + u"-copyright.txt"_s));
    for (const QString &name : licenses)
        parts.append(rawResourceText(u":/legal/common/"_s + name + u".txt"_s));
    return parts.join(u"\n\n"_s).trimmed();
}

// The same read as licenseResourceText without the trimming, for parts that end up in the middle
// of a notice.
QString ThirdPartyLicensesView::rawResourceText(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QString();
    return QString::fromUtf8(file.readAll());
}

const QList<ThirdPartyLicensesView::Entry> &ThirdPartyLicensesView::entries()
{
    // Every library the program and its modules link (tests/app/tst_third_party_notices.cpp holds the list to
    // their dynamic sections), with the version of the build's distribution.
    const auto notice = [](const QStringList &copyrights, const QStringList &licenses = {}) {
        return noticeText(copyrights, licenses);
    };
    // Built on the first call, which reads the notice files of all the works, and kept until the
    // program ends. The values are positional and follow the field order of Entry: name, use, url,
    // version, license, libraries. Since several fields share the type QString, swapping two of
    // them still compiles. An empty version is allowed and handled by useLine; the library names
    // are not shown on the page.
    static const QList<Entry> list{
        {u"Qt"_s,
         bilingualText(u"窗口和控件、网络、数据库、SVG 图标和读取 PDF"_s,
                       u"Windows and controls, networking, the database, SVG icons and reading PDF files"_s),
         u"https://www.qt.io"_s, u"6.4.2"_s,
         notice({u"qt6-base"_s, u"qt6-svg"_s, u"qt6-websockets"_s, u"qt6-webengine"_s},
                {u"LGPL-3"_s, u"GPL-2"_s, u"GPL-3"_s}),
         {u"libQt6Core"_s, u"libQt6Gui"_s, u"libQt6Widgets"_s, u"libQt6Network"_s, u"libQt6Sql"_s,
          u"libQt6WebSockets"_s, u"libQt6DBus"_s, u"libQt6Svg"_s, u"libQt6Concurrent"_s, u"libQt6Pdf"_s}},
        {u"QCoro"_s, bilingualText(u"Qt 的协程"_s, u"Coroutines over Qt"_s), u"https://github.com/qcoro/qcoro"_s,
         u"0.8.0"_s, notice({u"qcoro"_s}), {u"libQCoro6Core"_s, u"libQCoro6Network"_s}},
        {u"SQLite"_s, bilingualText(u"录音资料库"_s, u"The library of recordings"_s), u"https://www.sqlite.org"_s,
         u"3.40.1"_s, notice({u"sqlite3"_s}), {u"libsqlite3"_s}},
        {u"ICU"_s, bilingualText(u"日期、时区和文字处理"_s, u"Dates, time zones and text handling"_s),
         u"https://icu.unicode.org"_s, u"72.1"_s, notice({u"icu"_s}), {u"libicuuc"_s, u"libicui18n"_s}},
        {u"zlib"_s, bilingualText(u"解压 Word 文档"_s, u"Unpacking Word documents"_s), u"https://zlib.net"_s,
         u"1.2.13"_s, notice({u"zlib"_s}), {u"libz"_s}},
        {u"Fontconfig"_s, bilingualText(u"查找系统字体"_s, u"Finding the system's fonts"_s),
         u"https://www.freedesktop.org/wiki/Software/fontconfig/"_s, u"2.14.1"_s, notice({u"fontconfig"_s}),
         {u"libfontconfig"_s}},
        {u"libsecret"_s, bilingualText(u"在系统钥匙串里保存登录信息"_s, u"Keeping the sign-in in the system keyring"_s),
         u"https://gitlab.gnome.org/GNOME/libsecret"_s, u"0.20.5"_s, notice({u"libsecret"_s}, {u"LGPL-2.1"_s}),
         {u"libsecret-1"_s}},
        {u"GLib"_s, bilingualText(u"libsecret 所用的基础库"_s, u"The base library libsecret works with"_s),
         u"https://gitlab.gnome.org/GNOME/glib"_s, u"2.74.6"_s, notice({u"glib2.0"_s}, {u"LGPL-2.1"_s}),
         {u"libglib-2.0"_s, u"libgobject-2.0"_s}},
        {u"OpenSSL"_s, bilingualText(u"随机密钥、加密和摘要"_s, u"Random keys, encryption and digests"_s),
         u"https://www.openssl.org"_s, u"3.0.19"_s, notice({u"openssl"_s}, {u"Apache-2.0"_s}), {u"libcrypto"_s}},
        {u"libzip"_s, bilingualText(u"导出资料库的压缩包"_s, u"The archive of a library export"_s),
         u"https://libzip.org"_s, u"1.7.3"_s, notice({u"libzip"_s}), {u"libzip"_s}},
        {u"FFmpeg"_s, bilingualText(u"读取导入的音频和视频"_s, u"Reading imported audio and video"_s),
         u"https://ffmpeg.org"_s, u"5.1.9"_s, notice({u"ffmpeg"_s}, {u"LGPL-2.1"_s}),
         {u"libavformat"_s, u"libavcodec"_s, u"libswresample"_s, u"libavutil"_s}},
        {u"libsndfile"_s, bilingualText(u"读写录音的音频文件"_s, u"Reading and writing the recordings' audio files"_s),
         u"https://libsndfile.github.io/libsndfile/"_s, u"1.2.0"_s, notice({u"libsndfile"_s}, {u"LGPL-2.1"_s}),
         {u"libsndfile"_s}},
        // The live spectrum bars are our own drawing over FFTW's transforms (single precision, Debian's build).
        {u"FFTW"_s,
         bilingualText(u"录音页的实时频谱柱"_s, u"Live spectrum bars on the recording screen"_s),
         u"https://www.fftw.org"_s, u"3.3.10"_s, notice({u"fftw3"_s}, {u"GPL-2"_s}), {u"libfftw3f"_s}},
        {u"PulseAudio"_s, bilingualText(u"列出和打开麦克风"_s, u"Listing and opening the microphones"_s),
         u"https://www.freedesktop.org/wiki/Software/PulseAudio/"_s, u"16.1"_s,
         notice({u"pulseaudio"_s}, {u"LGPL-2.1"_s}), {u"libpulse"_s}},
        {u"PocketSphinx"_s, bilingualText(u"设备上的语音识别"_s, u"On-device speech recognition"_s),
         u"https://cmusphinx.github.io"_s, u"0.8+5prealpha"_s, notice({u"pocketsphinx"_s}), {u"libpocketsphinx"_s}},
        {u"SphinxBase"_s, bilingualText(u"PocketSphinx 所用的基础库"_s, u"The base library PocketSphinx works with"_s),
         u"https://cmusphinx.github.io"_s, u"0.8+5prealpha"_s, notice({u"sphinxbase"_s}), {u"libsphinxbase"_s}},
        {u"WebRTC Audio Processing"_s, bilingualText(u"判断录音里有没有人声"_s, u"Telling speech from silence"_s),
         u"https://www.freedesktop.org/software/pulseaudio/webrtc-audio-processing/"_s, u"0.3"_s,
         notice({u"webrtc-audio-processing"_s}), {u"libwebrtc_audio_processing"_s}},
        {u"Hunspell"_s, bilingualText(u"笔记编辑器的拼写检查"_s, u"Spell checking in the notes editor"_s),
         u"https://hunspell.github.io"_s, u"1.7.1"_s, notice({u"hunspell"_s}, {u"MPL-1.1"_s, u"LGPL-2.1"_s}),
         {u"libhunspell-1.7"_s}},
        {u"Tesseract"_s, bilingualText(u"识别课表照片和 PDF 页面里的文字"_s,
                                      u"Reading the text of timetable photos and PDF pages"_s),
         u"https://github.com/tesseract-ocr/tesseract"_s, u"5.3.0"_s, notice({u"tesseract"_s}, {u"Apache-2.0"_s}),
         {u"libtesseract"_s}},
        {u"Leptonica"_s, bilingualText(u"Tesseract 所用的图像库"_s, u"The image library Tesseract works with"_s),
         u"http://www.leptonica.org"_s, u"1.82.0"_s, notice({u"leptonlib"_s}), {u"liblept"_s}},
        {u"libheif"_s, bilingualText(u"读取 HEIC 照片"_s, u"Reading HEIC photos"_s),
         u"https://github.com/strukturag/libheif"_s, u"1.15.1"_s,
         notice({u"libheif"_s}, {u"LGPL-3"_s, u"GPL-3"_s}), {u"libheif"_s}},
        {u"GCC runtime libraries"_s, bilingualText(u"C++ 标准库和 OpenMP 线程"_s,
                                                  u"The C++ standard library and OpenMP threads"_s),
         u"https://gcc.gnu.org"_s, u"12.2.0"_s, notice({u"gcc-12"_s}, {u"GPL-3"_s}),
         {u"libstdc++"_s, u"libgcc_s"_s, u"libgomp"_s}},
        {u"GNU C Library"_s, bilingualText(u"C 标准库"_s, u"The C standard library"_s),
         u"https://www.gnu.org/software/libc/"_s, u"2.36"_s, notice({u"glibc"_s}, {u"LGPL-2.1"_s}),
         {u"libc"_s, u"libm"_s, u"ld-linux-x86-64"_s}},
        {u"Fluent Emoji"_s,
         bilingualText(u"默认头像里的 3D 动物图片。"_s, u"The 3D animal images in the default avatars."_s),
         u"https://github.com/microsoft/fluentui-emoji"_s, QString(),
         licenseResourceText(u":/legal/fluent-emoji-license.txt"_s), {}},
        {u"Adwaita Icon Theme"_s,
         bilingualText(u"界面里的符号图标。"_s, u"The symbol icons of the interface."_s),
         u"https://gitlab.gnome.org/GNOME/adwaita-icon-theme"_s, u"43"_s,
         notice({u"adwaita-icon-theme"_s}, {u"LGPL-3"_s}), {}},
    };
    // A reference to the static list, so callers may hold on to it without copying the long texts.
    return list;
}

// Hunspell reads "Spell checking in the notes editor · 1.7.1" in English; Fluent Emoji has no
// version and shows its use alone, without a trailing dot.
QString ThirdPartyLicensesView::useLine(const Entry &entry)
{
    return entry.version.isEmpty() ? entry.use : entry.use + u" · "_s + entry.version;
}

// Both a scheme and a host are required. A bare host name parses as a relative path and has
// neither, and a file address with three slashes has no host, so both are refused. The scheme
// itself is not limited to the web.
bool ThirdPartyLicensesView::isLinkable(const QString &url)
{
    // Strict mode rejects malformed input, where the default mode would try to repair it and could
    // accept an address that was not written correctly.
    const QUrl parsed(url, QUrl::StrictMode);
    return parsed.isValid() && !parsed.scheme().isEmpty() && !parsed.host().isEmpty();
}

// The ordinary way to open the page: it delegates to the constructor below with the full list.
ThirdPartyLicensesView::ThirdPartyLicensesView(std::function<void()> onClose, QWidget *parent)
    : ThirdPartyLicensesView(std::move(onClose), entries(), parent)
{
}

// Takes the list to show as an argument, so the page can be built from other entries than the
// credited ones. `shown` is only read during construction, and the page keeps no reference to it.
ThirdPartyLicensesView::ThirdPartyLicensesView(std::function<void()> onClose, const QList<Entry> &shown,
                                               QWidget *parent)
    : SheetPage(std::move(onClose), [] { return themeSurfaceColor(); }, parent)
    , m_close(new StyledButton(std::make_unique<third_party_licenses_view_detail::CloseStyle>()))
    , m_scroll(new SheetScrollArea(this))
{
    setObjectName(u"ThirdPartyLicensesView"_s);
    setMinimumSize(kMinimumSize);
    // The opening size, the same as sizeHint() reports; the user may shrink the page down to the
    // minimum.
    resize(kIdealSize);
    auto *headerRow = new QWidget;
    auto *header = new QHBoxLayout(headerRow);
    header->setContentsMargins(20, 18, 20, 10);
    auto *title = new SheetText(TextStyle{18, FontWeight::semibold}, [] { return primaryTextColor(); });
    title->setWordWrap(false);
    title->setPlainText(bilingualText(u"第三方许可"_s, u"Third-Party Licenses"_s));
    // The stretch of 1 gives the title all the spare width, which holds the close button at the
    // right edge.
    header->addWidget(title, 1);
    m_close->setSymbolName(u"xmark"_s);
    // The button shows a symbol and no words, so its meaning has to be given to screen readers and
    // in the tooltip.
    m_close->setAccessibleName(sheetCloseLabel());
    m_close->setToolTip(sheetCloseLabel());
    // The page may have been created without a close action, and calling an empty std::function
    // throws, hence the test first.
    connect(m_close, &QAbstractButton::clicked, this, [this] {
        if (closeAction())
            closeAction()();
    });
    header->addWidget(m_close, 0, Qt::AlignVCenter);
    stackHeaderAndScroll(headerRow, m_scroll);
    auto *content = new QWidget;
    auto *stack = new QVBoxLayout(content);
    // No top margin, since the header row already leaves 10 pixels below itself. The sides match
    // the header's 20, so the entries line up with the title.
    stack->setContentsMargins(20, 0, 20, 24);
    stack->setSpacing(22);
    auto *intro = new SheetText(TextStyle{13, FontWeight::regular}, [] { return secondaryTextColor(); });
    intro->setPlainText(bilingualText(u"Pelko 用到了下面这些开源代码，按它们的许可证附上原版权声明和许可证全文。"_s,
                                      u"Pelko uses the open-source code below. Its copyright notice and full license "
                                      u"text are included as its license requires."_s));
    stack->addWidget(intro);
    for (const Entry &entry : shown)
        stack->addWidget(makeEntry(entry));
    // Takes up the height left over when the list is short; otherwise the blocks would be spread
    // over the whole viewport.
    stack->addStretch(1);
    m_scroll->setContent(content);
}

// Builds the block of one work. An entry with an empty licence still gets its panel, with a box
// one line high.
QWidget *ThirdPartyLicensesView::makeEntry(const Entry &entry)
{
    auto *block = new QWidget;
    // Unique per work, as in "entry-Qt". The labels inside are called the same in every block, so
    // look up the block first and then its child.
    block->setObjectName(u"entry-"_s + entry.name);
    auto *layout = new QVBoxLayout(block);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(8);
    auto *name = new SheetText(TextStyle{16, FontWeight::semibold}, [] { return primaryTextColor(); });
    name->setObjectName(u"name"_s);
    name->setPlainText(entry.name);
    layout->addWidget(name);
    auto *use = new SheetText(TextStyle{12.5, FontWeight::regular}, [] { return secondaryTextColor(); });
    use->setObjectName(u"use"_s);
    use->setPlainText(useLine(entry));
    layout->addWidget(use);
    // An address that cannot be opened gets no line at all, not even as plain text.
    if (isLinkable(entry.url)) {
        auto *link = new SheetText(TextStyle{12.5, FontWeight::regular}, [] { return themeBrandColor(); });
        link->setObjectName(u"link"_s);
        // Stated outright so that the label does not have to guess from the text whether it is
        // markup.
        link->setTextFormat(Qt::RichText);
        // Encoding makes the address a valid URL, and escaping keeps an ampersand or a quote from
        // breaking the markup. All three values go into one arg call, which replaces the markers
        // in a single pass. With chained calls, an address containing "%2F" would have its "%2"
        // taken for the colour's place.
        link->setText(u"<a href=\"%1\" style=\"color: %2; text-decoration: none;\">%3</a>"_s.arg(
            QUrl(entry.url).toString(QUrl::FullyEncoded).toHtmlEscaped(), themeBrandColor().color().name(),
            entry.url.toHtmlEscaped()));
        // Only clicks on the link are handled, so the address cannot be selected as text.
        link->setTextInteractionFlags(Qt::LinksAccessibleByMouse);
        // Through the program's one way to the desktop, not the label's own (QDesktopServices directly).
        link->setOpenExternalLinks(false);
        // The label emits linkActivated only while it does not open links itself, so this
        // connection depends on the setting above.
        QObject::connect(link, &QLabel::linkActivated, link,
                         [](const QString &address) { private_files::openWithDesktop(QUrl(address)); });
        layout->addWidget(link);
    }
    // The primary text colour at 5 % makes a faint tint that contrasts with the page in the light
    // and the dark look.
    layout->addWidget(licensePanel(entry.license, [] { return primaryTextColor().withOpacity(0.05); }));
    return block;
}

} // namespace pelko
