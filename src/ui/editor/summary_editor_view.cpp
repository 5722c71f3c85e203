/*
 * Builds the block editor and later brings it in line with the parameters the host passes in. The
 * coordinator keeps the parameters, the loaded key and the last tokens handled; update() compares
 * these with the new values and acts where they differ. The constructor loads the document and
 * notes its tokens before it runs update(), so that the first update does not repeat the work.
 */
#include "ui/editor/summary_editor_view.h"

#include "core/bilingual_text.h"
#include "ui/editor/doc_footer_container.h"
#include "ui/editor/doc_style.h"
#include "ui/editor/doc_text_view.h"
#include "ui/editor/editor_actions.h"
#include "ui/editor/editor_coordinator.h"
#include "ui/editor/editor_scroll_view.h"

#include <QVBoxLayout>
#include <cmath>

using namespace Qt::StringLiterals;

namespace pelko {

SummaryEditorView::SummaryEditorView(Params params, QWidget *parent)
    : QWidget(parent)
    , m_scroll(new EditorScrollView(this))
    , m_textView(DocTextView::makeEditor())
    , m_coordinator(std::make_unique<Coordinator>())
{
    setObjectName(u"SummaryEditorView"_s);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_scroll);
    m_scroll->setContentInsets(params.topMargin, params.bottomMargin);

    DocTextView *tv = m_textView;
    tv->setLayoutDirection(Qt::LeftToRight);
    const bool notes = params.mode == DocEditorMode::notes;
    // The text field is what a screen reader lands on; without a name it is announced as a bare text field.
    tv->setAccessibleName(appLocalized(notes ? u"笔记"_s : u"总结"_s));
    if (notes) {
        tv->showsBlockHandle = false;
        tv->sideInset = 16;
        tv->keepsStyleOnEnter = true;
        tv->offersAIOriginal = false;
        tv->firstLineIsDefaultTitle = true;
        tv->customCaret = true;
        tv->applyTheme();
        tv->updateCaret();
        DocStyle::addNotesStorage(tv->document());
        m_coordinator->setChecksSpelling(true);
    }
    // In notes mode a footer is ignored. A summary with one puts the text view inside the
    // container, which footerContainer() later looks for.
    if (!notes && params.footer)
        m_scroll->setDocumentView(new DocFooterContainer(tv, params.footer()));
    else
        m_scroll->setDocumentView(tv);

    Coordinator &coordinator = *m_coordinator;
    coordinator.m_lastFooterKey = params.footerKey;
    coordinator.attach(tv, m_scroll);
    coordinator.setParams(params);
    EditorActions::install(coordinator);
    if (notes)
        coordinator.installZoom();
    coordinator.toolbarModel().setInline(notes);
    coordinator.loadDocument(params.document.blocks, params.document.feedback, params.docKey);
    coordinator.updateBridge();
    // Noted as handled before update() runs below, so the first update neither takes the focus nor
    // replaces the text just loaded. The scroll token is left for update() to handle.
    coordinator.m_lastFocusEndToken = params.focusEndToken;
    coordinator.m_lastReplaceToken = params.replaceToken;
    coordinator.applyEditable(params.editable);
    if (notes && params.placeholder) {
        tv->placeholderText = params.placeholder;
        tv->updatePlaceholder();
    }
    // The host's first update follows the making at once.
    update(std::move(params));
}

SummaryEditorView::~SummaryEditorView()
{
    m_coordinator->dismantle();
    // The coordinator is a member and goes before QWidget deletes its children, so the text view
    // can outlive it and is detached from its host here.
    if (m_textView)
        m_textView->setHost(nullptr);
}

const SummaryEditorView::Params &SummaryEditorView::params() const
{
    return *m_coordinator->params();
}

DocFooterContainer *SummaryEditorView::footerContainer() const
{
    return qobject_cast<DocFooterContainer *>(m_scroll->documentView());
}

void SummaryEditorView::update(Params params)
{
    Coordinator &coordinator = *m_coordinator;
    // Edits pending under the old key belong to the old document's handler.
    std::function<void(const SummaryDocument &)> previousSave =
        coordinator.params() ? coordinator.params()->onSave : nullptr;
    coordinator.setParams(params);
    DocTextView *tv = m_textView;
    tv->locksChapterTitles = params.docKey.startsWith(u"chained-"_s);

    EditorScrollView *scroll = m_scroll;
    const qreal oldTop = scroll->topInset();
    if (std::abs(oldTop - params.topMargin) > 0.5 || std::abs(scroll->bottomInset() - params.bottomMargin) > 0.5) {
        // Judged with the old inset, before it changes. With a top margin of 40 the top is at -40,
        // and up to -39 counts as at the top; a new margin of 60 then scrolls to -60, which keeps
        // the start in place.
        const bool atTop = scroll->clipY() <= 1 - oldTop;
        scroll->setContentInsets(params.topMargin, params.bottomMargin);
        if (atTop)
            scroll->scrollClipTo(-params.topMargin);
    }

    if (params.docKey != coordinator.loadedKey()) {
        // The new parameters are set aside, the old handler goes in for the flush, and the new
        // ones come back before the load. The flush has to precede loadDocument(), which replaces
        // the content that the pending edits are in.
        std::optional<Params> current = coordinator.m_parent;
        coordinator.m_parent->onSave = previousSave;
        coordinator.flush();
        coordinator.m_parent = std::move(current);
        coordinator.loadDocument(params.document.blocks, params.document.feedback, params.docKey);
        // The load already brought the new text, so the token is noted as handled; otherwise the
        // next update would replace the content again.
        coordinator.m_lastReplaceToken = params.replaceToken;
    } else if (params.replaceToken != coordinator.m_lastReplaceToken) {
        coordinator.m_lastReplaceToken = params.replaceToken;
        coordinator.replaceContent(params.document.blocks);
    }

    coordinator.applyEditable(params.editable);

    if (params.focusEndToken != coordinator.m_lastFocusEndToken) {
        coordinator.m_lastFocusEndToken = params.focusEndToken;
        // Queued, so it runs after this update has returned; with the coordinator as context it is
        // dropped if the coordinator is destroyed first.
        QMetaObject::invokeMethod(&coordinator, [&coordinator] { coordinator.focusAtEnd(); }, Qt::QueuedConnection);
    }

    if (DocFooterContainer *container = footerContainer(); container && params.footer
        && params.footerKey != coordinator.m_lastFooterKey) {
        coordinator.m_lastFooterKey = params.footerKey;
        container->setFooter(params.footer());
    }

    coordinator.applySearchHighlights(params.query, params.activeBlock, params.focusToken);

    // A token that comes without an origin is not noted, so it still counts when the origin
    // arrives.
    if (params.scrollOrigin && params.scrollToken != coordinator.m_lastScrollToken) {
        const bool first = coordinator.m_lastScrollToken == -1;
        coordinator.m_lastScrollToken = params.scrollToken;
        // The origin is copied into the call, as params is gone by the time it runs.
        QMetaObject::invokeMethod(&coordinator, [&coordinator, origin = *params.scrollOrigin, first] {
            coordinator.scrollToOrigin(origin, !first);
        }, Qt::QueuedConnection);
    }
}

} // namespace pelko
