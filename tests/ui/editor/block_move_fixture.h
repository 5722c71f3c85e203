#pragma once
// Shown editors for the block move and drag tests: a view with a recording host, the grip driven like a mouse.
#include "ui/editor/block_handle_view.h"
#include "ui/editor/doc_text_view.h"
#include "ui/editor/editor_fixtures.h"
#include "ui/editor/test_doc_host.h"

#include <QMouseEvent>
#include <QTest>
#include <QTextBlock>

namespace pelko::editor_test {

inline QString blocksOf(const DocTextView &view)
{
    return SummaryDocument::canonicalJSON(view.currentDocument().blocks);
}

template <typename View = DocTextView>
struct MoveView {
    explicit MoveView(const SummaryDocument &document)
    {
        view.resize(700, 500);
        view.setHost(&host);
        view.loadDocument(document);
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
    }
    // The range of paragraph `number`, with its line break.
    TextRange paragraph(int number) const
    {
        return view.paragraphRange(qsizetype(view.document()->findBlockByNumber(number).position()));
    }
    // A point just above or below the middle of paragraph `number`.
    QPointF around(int number, bool below) const
    {
        const QRectF rect = view.rectForCharacters(paragraph(number));
        return QPointF(rect.left() + 10, rect.center().y() + (below ? 2 : -2));
    }
    TestDocHost host;
    View view;
};

// The mouse on the grip of paragraph `number`: pressed at its centre, moved to viewport points, released.
class GripMouse
{
public:
    template <typename View>
    GripMouse(MoveView<View> &shown, int number)
        : m_view(shown.view)
        , m_handle(shown.view.handle())
    {
        m_handle->paragraph = shown.paragraph(number);
        m_at = QPointF(m_handle->width() / 2.0, m_handle->height() / 2.0);
        send(QEvent::MouseButtonPress, Qt::LeftButton, Qt::LeftButton);
    }
    void moveTo(QPointF viewportPoint)
    {
        m_at = QPointF(m_handle->mapFromGlobal(m_view.viewport()->mapToGlobal(viewportPoint.toPoint())));
        send(QEvent::MouseMove, Qt::NoButton, Qt::LeftButton);
    }
    void release() { send(QEvent::MouseButtonRelease, Qt::LeftButton, Qt::NoButton); }

private:
    void send(QEvent::Type type, Qt::MouseButton button, Qt::MouseButtons buttons)
    {
        QMouseEvent event(type, m_at, m_handle->mapToGlobal(m_at), button, buttons, {});
        QCoreApplication::sendEvent(m_handle, &event);
    }
    DocTextView &m_view;
    BlockHandleView *m_handle;
    QPointF m_at;
};

// Presses the grip of paragraph `number`, moves the pointer to each viewport point, and releases at the last.
template <typename View>
void dragHandle(MoveView<View> &shown, int number, const QList<QPointF> &path)
{
    GripMouse mouse(shown, number);
    for (const QPointF &point : path)
        mouse.moveTo(point);
    mouse.release();
}

inline SummaryDocument threeBlocks()
{
    return documentOf({paragraph(DocBlock::Kind::h1, QStringLiteral("Alpha")),
                       paragraph(DocBlock::Kind::text, QStringLiteral("Beta")),
                       paragraph(DocBlock::Kind::bullet, QStringLiteral("Gamma"))});
}

} // namespace pelko::editor_test
