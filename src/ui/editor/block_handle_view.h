#pragma once
// The grip shown in the left margin beside the paragraph under the pointer.
#include "ui/editor/doc_text_view.h"

#include <QWidget>

namespace pelko {

class BlockHandleView : public QWidget
{
    Q_OBJECT
public:
    explicit BlockHandleView(DocTextView *owner, QWidget *parent);

    DocTextView *owner() const { return m_owner; }
    std::optional<TextRange> paragraph;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QPointer<DocTextView> m_owner;
};

} // namespace pelko
