#pragma once
// Shows the summary document on the summary tab until the block editor's page view comes: it takes the editor's
// parameters, so the editor drops in where this is made, and shows the document read only, one anchored row per
// block ("d-" + n), with the query highlighted, the active block scrolled to on each new focus token, and the
// footer below the document.
#include "model/document/summary_document.h"

#include <QUuid>
#include <QWidget>
#include <functional>
#include <optional>

namespace pelko {

class DetailScrollColumn;

class SummaryEditorStandIn : public QWidget
{
    Q_OBJECT
public:
    struct Params {
        QString docKey;
        std::optional<SummaryDocument> document;
        QUuid projectID;
        qreal topMargin = 0;
        QString query;
        std::optional<qint64> activeBlock;
        int focusToken = 0;
        std::function<void(const SummaryDocument &)> onSave;
        std::function<void(qint64)> onJump;
        std::function<void()> onReset;
        std::optional<SummaryDocument> aiOriginal;
        qreal bottomMargin = 80;
        // Built anew when footerKey changes.
        std::function<QWidget *()> footer;
        QString footerKey;
        bool editable = true;
        std::function<void(qreal)> scrollSink;
    };

    explicit SummaryEditorStandIn(Params params, QWidget *parent = nullptr);

    const Params &params() const { return m_params; }
    // The same document key reloads nothing; the highlight and the focus follow the new values.
    void update(Params params);
    QWidget *footerView() const { return m_footer; }
    DetailScrollColumn *column() const { return m_column; }

private:
    void load();

    Params m_params;
    DetailScrollColumn *m_column;
    QWidget *m_footer = nullptr;
};

} // namespace pelko
