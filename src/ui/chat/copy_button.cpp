/*
 * Puts a fixed text on the clipboard when clicked and shows a tick until a delayed reset brings
 * the copy symbol back. Both directions go through setCopied, which changes symbol, colour, scale
 * and tooltip together.
 */
#include "ui/chat/copy_button.h"

#include "core/bilingual_text.h"
#include "ui/chat/chat_language.h"
#include "ui/chat/chat_symbol.h"
#include "ui/chat/hover_square.h"
#include "ui/kit/spring.h"
#include "ui/kit/theme_colors.h"

#include <QClipboard>
#include <QGuiApplication>

using namespace Qt::StringLiterals;

namespace pelko {

CopyButton::CopyButton(const QString &copyText, const QString &help, QWidget *parent)
    : StyledButton(std::make_unique<HoverSquare>(), QString(), parent)
    , m_copyText(copyText)
    , m_help(help)
    , m_symbol(new ChatSymbol(u"doc.on.doc"_s, 11.5, QSizeF(26, 24), secondaryTextColor()))
    , m_scale(new SpringAnimation(this))
{
    setObjectName(u"CopyButton"_s);
    setFocusPolicy(Qt::NoFocus);
    setContent(m_symbol);
    setFixedSize(26, 24);
    connect(m_scale, &QVariantAnimation::valueChanged, m_symbol,
            [this](const QVariant &value) { m_symbol->setScale(value.toReal()); });
    connect(this, &QAbstractButton::clicked, this, &CopyButton::copy);
    retranslateOn(this, [this] { retranslate(); });
}

void CopyButton::copy()
{
    QClipboard *clipboard = QGuiApplication::clipboard();
    clipboard->clear();
    clipboard->setText(m_copyText);
    setCopied(true);
    // Each click schedules a reset of its own and leaves earlier ones running. After two quick
    // clicks the first reset restores the symbol and the second finds nothing to change.
    m_resets.push_back(Clock::shared().callAfter(kResetDelay, this, [this] {
        setCopied(false);
        // The resets run in the order they were made; the spent one goes once its call has returned.
        QMetaObject::invokeMethod(
            this, [this] { if (!m_resets.empty()) m_resets.erase(m_resets.begin()); }, Qt::QueuedConnection);
    }));
}

void CopyButton::setCopied(bool copied)
{
    // A click while the tick shows stops here, so the spring is not started again.
    if (copied == m_copied)
        return;
    m_copied = copied;
    m_symbol->setName(copied ? u"checkmark"_s : u"doc.on.doc"_s);
    m_symbol->setColor(copied ? themeBrandColor() : secondaryTextColor());
    m_scale->setSpring(copied ? bouncySpring() : standardSpring());
    // Starts from the scale shown now, so a change in the middle of a movement goes on from there
    // without a jump.
    m_scale->animate(m_symbol->scale(), copied ? 1.15 : 1.0);
    retranslate();
}

void CopyButton::retranslate()
{
    // The tip depends on the copied state as well as the language, so setCopied calls this too.
    const QString tip = appLocalized(m_copied ? u"已复制"_s : m_help);
    setToolTip(tip);
    setAccessibleName(tip);
}

} // namespace pelko
