#pragma once
// A host that records what the text view tells it.
#include "ui/editor/doc_text_view_host.h"

#include <QList>

namespace pelko::editor_test {

class TestDocHost : public DocTextViewHost
{
public:
    void selectionChanged(DocTextView &) override { ++selectionChanges; }
    void clickedOnLink(DocTextView &, const QUrl &url, qsizetype index) override
    {
        links.append(url);
        linkIndexes.append(index);
    }
    void textDidChange(DocTextView &) override { ++textChanges; }

    int selectionChanges = 0;
    int textChanges = 0;
    QList<QUrl> links;
    QList<qsizetype> linkIndexes;
};

} // namespace pelko::editor_test
