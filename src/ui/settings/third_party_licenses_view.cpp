#include "ui/settings/third_party_licenses_view.h"

#include "core/bilingual_text.h"
#include "ui/kit/appearance.h"
#include "ui/kit/button_styles.h"
#include "ui/kit/styled_button.h"
#include "ui/kit/text_label.h"
#include "ui/kit/theme_colors.h"
#include "ui/settings/sheet_parts.h"

#include <QFile>
#include <QFontDatabase>
#include <QHBoxLayout>
#include <QLabel>
#include <QPalette>
#include <QUrl>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace pelko {

namespace third_party_licenses_view_detail {

// The close button: the symbol alone, secondary, in a 32-point square that takes the click.
class CloseStyle final : public PlainBounceStyle
{
public:
    std::optional<TextStyle> textStyle() const override { return TextStyle{13, FontWeight::bold}; }
    std::optional<qreal> height() const override { return 32; }
    std::optional<qreal> fixedWidth() const override { return 32; }
    std::optional<QColor> foreground(const ButtonState &) const override { return secondaryTextColor().color(); }
};

} // namespace third_party_licenses_view_detail

QString licenseResourceText(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QString();
    return QString::fromUtf8(file.readAll()).trimmed();
}

QWidget *licensePanel(const QString &text, std::function<AdaptiveColor()> fill)
{
    auto *panel = new SheetPanel(14, std::move(fill));
    auto *layout = new QVBoxLayout(panel);
    layout->setContentsMargins(14, 14, 14, 14);
    // Not an app-font text: the system's monospaced face, the same in both looks.
    auto *label = new TextLabel(text);
    QFont mono = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    mono.setPixelSize(12);
    label->setFont(mono);
    label->setObjectName(u"licenseText"_s);
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    label->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    label->setFocusPolicy(Qt::ClickFocus);
    const auto applyColor = [label] {
        QPalette palette = label->palette();
        palette.setColor(QPalette::WindowText, primaryTextColor().withOpacity(0.85).color());
        label->setPalette(palette);
    };
    applyColor();
    QObject::connect(&Appearance::shared(), &Appearance::colorsChanged, label, applyColor);
    layout->addWidget(label);
    return panel;
}


const QList<ThirdPartyLicensesView::Entry> &ThirdPartyLicensesView::entries()
{
    
    static const QList<Entry> list{
        // The live spectrum bars are our own drawing over FFTW's transforms (single precision, Debian's build).
        {u"FFTW"_s,
         bilingualText(u"录音页的实时频谱柱"_s, u"Live spectrum bars on the recording screen"_s),
         u"https://www.fftw.org"_s, u"3.3.10"_s, licenseResourceText(u":/legal/fftw3-copyright.txt"_s)},
        {u"Fluent Emoji"_s,
         bilingualText(u"默认头像里的 3D 动物图片。"_s, u"The 3D animal images in the default avatars."_s),
         u"https://github.com/microsoft/fluentui-emoji"_s, QString(),
         licenseResourceText(u":/legal/fluent-emoji-license.txt"_s)},
    };
    return list;
}

QString ThirdPartyLicensesView::useLine(const Entry &entry)
{
    return entry.version.isEmpty() ? entry.use : entry.use + u" · "_s + entry.version;
}

bool ThirdPartyLicensesView::isLinkable(const QString &url)
{
    const QUrl parsed(url, QUrl::StrictMode);
    return parsed.isValid() && !parsed.scheme().isEmpty() && !parsed.host().isEmpty();
}

ThirdPartyLicensesView::ThirdPartyLicensesView(std::function<void()> onClose, QWidget *parent)
    : ThirdPartyLicensesView(std::move(onClose), entries(), parent)
{
}

ThirdPartyLicensesView::ThirdPartyLicensesView(std::function<void()> onClose, const QList<Entry> &shown,
                                               QWidget *parent)
    : SheetPage(std::move(onClose), [] { return themeSurfaceColor(); }, parent)
    , m_close(new StyledButton(std::make_unique<third_party_licenses_view_detail::CloseStyle>()))
    , m_scroll(new SheetScrollArea(this))
{
    setObjectName(u"ThirdPartyLicensesView"_s);
    setMinimumSize(kMinimumSize);
    resize(kIdealSize);
    auto *headerRow = new QWidget;
    auto *header = new QHBoxLayout(headerRow);
    header->setContentsMargins(20, 18, 20, 10);
    auto *title = new SheetText(TextStyle{18, FontWeight::semibold}, [] { return primaryTextColor(); });
    title->setWordWrap(false);
    title->setPlainText(bilingualText(u"第三方许可"_s, u"Third-Party Licenses"_s));
    header->addWidget(title, 1);
    m_close->setSymbolName(u"xmark"_s);
    m_close->setAccessibleName(sheetCloseLabel());
    m_close->setToolTip(sheetCloseLabel());
    m_close->setFocusPolicy(Qt::NoFocus);
    connect(m_close, &QAbstractButton::clicked, this, [this] {
        if (closeAction())
            closeAction()();
    });
    header->addWidget(m_close, 0, Qt::AlignVCenter);
    stackHeaderAndScroll(headerRow, m_scroll);
    auto *content = new QWidget;
    auto *stack = new QVBoxLayout(content);
    stack->setContentsMargins(20, 0, 20, 24);
    stack->setSpacing(22);
    auto *intro = new SheetText(TextStyle{13, FontWeight::regular}, [] { return secondaryTextColor(); });
    intro->setPlainText(bilingualText(u"Pelko 用到了下面这些开源代码，按它们的许可证附上原版权声明和许可证全文。"_s,
                                      u"Pelko uses the open-source code below. Its copyright notice and full license "
                                      u"text are included as its license requires."_s));
    stack->addWidget(intro);
    for (const Entry &entry : shown)
        stack->addWidget(makeEntry(entry));
    stack->addStretch(1);
    m_scroll->setContent(content);
}

QWidget *ThirdPartyLicensesView::makeEntry(const Entry &entry)
{
    auto *block = new QWidget;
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
    if (isLinkable(entry.url)) {
        auto *link = new SheetText(TextStyle{12.5, FontWeight::regular}, [] { return themeBrandColor(); });
        link->setObjectName(u"link"_s);
        link->setTextFormat(Qt::RichText);
        link->setText(u"<a href=\"%1\" style=\"color: %2; text-decoration: none;\">%3</a>"_s.arg(
            QUrl(entry.url).toString(QUrl::FullyEncoded).toHtmlEscaped(), themeBrandColor().color().name(),
            entry.url.toHtmlEscaped()));
        link->setTextInteractionFlags(Qt::LinksAccessibleByMouse);
        link->setOpenExternalLinks(true);
        layout->addWidget(link);
    }
    layout->addWidget(licensePanel(entry.license, [] { return primaryTextColor().withOpacity(0.05); }));
    return block;
}

} // namespace pelko
