#pragma once
// One paragraph of a document: its kind and format, and its text as formatted runs.
#include "core/stored_json.h"
#include "model/document/doc_block_kind.h"
#include "model/document/doc_run.h"

#include <QJsonValue>
#include <QMetaType>
#include <QUuid>
#include <optional>
#include <vector>

namespace pelko {

struct DocBlock {
    using Kind = DocBlockKind;

    QUuid id = QUuid::createUuid();
    Kind kind = Kind::text;
    bool checked = false;          // the tick of a to-do; false on other kinds
    qint64 level = 0;              // list indentation
    std::vector<DocRun> runs = {};
    // Position of the paragraph in the document the summary builder made it in; at most -1,000,000 marks a
    // chapter heading of chained notes.
    std::optional<qint64> origin = {};
    std::optional<Kind> style = {};     // only on kinds that carry a style: the content's text style
    std::optional<qint64> spacing = {}; // the editor's paragraph-spacing step

    // The runs' texts concatenated, time references included.
    QString plainText() const;
    // True when no run has text, also when there are no runs.
    bool hasNoText() const;

    JsonObject toJson() const;
    static std::optional<DocBlock> fromJson(const QJsonValue &json);

    bool operator==(const DocBlock &) const = default;
};

} // namespace pelko

Q_DECLARE_METATYPE(pelko::DocBlock)
