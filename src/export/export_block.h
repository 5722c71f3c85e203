#pragma once
// The parsed form of export Markdown: one flat list of typed blocks that the Word writer and the PDF typesetter
// both read, so a document exported in either form has the same structure.
#include <QList>
#include <QString>
#include <QStringList>

namespace pelko {

struct ExportListKind {
    enum class Type : quint8 { task, bullet, number };
    Type type = Type::bullet;
    // Only meaningful for a task.
    bool done = false;

    static ExportListKind task(bool done) { return {Type::task, done}; }
    static ExportListKind bullet() { return {Type::bullet, false}; }
    static ExportListKind number() { return {Type::number, false}; }
    bool isTask() const { return type == Type::task; }

    bool operator==(const ExportListKind &) const = default;
};

struct ExportBlock {
    enum class Kind : quint8 { title, meta, heading, paragraph, item, quote, table, rule };
    Kind kind = Kind::paragraph;
    // title, meta, heading, paragraph, item and quote; lines of one block are joined with U+2028.
    QString text;
    // heading: 2, 3 or 4; item: 0 to 3.
    int level = 0;
    ExportListKind listKind;
    // What the source showed: "☐", "☑", "•", or a numbered item's digits.
    QString marker;
    QList<QStringList> rows;

    static ExportBlock title(const QString &text) { return {Kind::title, text}; }
    static ExportBlock meta(const QString &text) { return {Kind::meta, text}; }
    static ExportBlock heading(int level, const QString &text) { return {Kind::heading, text, level}; }
    static ExportBlock paragraph(const QString &text) { return {Kind::paragraph, text}; }
    static ExportBlock quote(const QString &text) { return {Kind::quote, text}; }
    static ExportBlock rule() { return {Kind::rule}; }
    static ExportBlock table(const QList<QStringList> &rows) { return {Kind::table, {}, 0, {}, {}, rows}; }
    static ExportBlock item(ExportListKind kind, int level, const QString &marker, const QString &text)
    {
        return {Kind::item, text, level, kind, marker};
    }

    bool operator==(const ExportBlock &) const = default;
};

} // namespace pelko
