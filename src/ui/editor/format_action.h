#pragma once
// Everything the format toolbar and the other format controls can ask of their host, with the action's payload.
#include "model/document/doc_block_kind.h"

#include <QMetaType>
#include <QString>
#include <optional>

namespace pelko {

struct FormatAction {
    enum class Type {
        askAI,
        turnInto,
        fontStep,
        setTextStyle,
        setListKind,
        spacingStep,
        bold,
        italic,
        strike,
        copy,
        deleteSelection,
        feedbackComment,
        dismiss,
        restoreSelection,
        formatPainter,
    };

    Type type = Type::dismiss;
    QString question;                 // askAI: already trimmed
    std::optional<DocBlockKind> kind; // turnInto, setTextStyle, setListKind (none: out of the list)
    double points = 0;                // fontStep
    int steps = 0;                    // spacingStep

    static FormatAction askAI(const QString &question) { return {Type::askAI, question, {}, 0, 0}; }
    static FormatAction turnInto(DocBlockKind kind) { return {Type::turnInto, {}, kind, 0, 0}; }
    static FormatAction fontStep(double points) { return {Type::fontStep, {}, {}, points, 0}; }
    static FormatAction setTextStyle(DocBlockKind kind) { return {Type::setTextStyle, {}, kind, 0, 0}; }
    static FormatAction setListKind(std::optional<DocBlockKind> kind) { return {Type::setListKind, {}, kind, 0, 0}; }
    static FormatAction spacingStep(int steps) { return {Type::spacingStep, {}, {}, 0, steps}; }
    static FormatAction plain(Type type) { return {type, {}, {}, 0, 0}; }

    bool operator==(const FormatAction &) const = default;
};

} // namespace pelko

Q_DECLARE_METATYPE(pelko::FormatAction)
