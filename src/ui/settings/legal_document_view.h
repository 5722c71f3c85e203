#pragma once
// A legal document in a sheet: the title, the effective date and introduction, numbered sections of numbered
// paragraphs (the numbers are worked out when the document is laid out, never part of the texts), an optional
// appendix that opens in place, and the contact block with the support address. Every text can be selected and
// copied.
#include "ui/settings/sheet_parts.h"
#include <QList>
#include <QString>
#include <QStringList>
#include <QUuid>
#include <functional>
#include <optional>

class QAbstractButton;

namespace pelko {

class SheetScrollArea;
class SheetHeader;
class SheetSymbol;
class SheetText;
class SpringAnimation;

struct LegalSection {
    QUuid id = QUuid::createUuid();
    QString title;
    QStringList paragraphs;
};

struct LegalAppendix {
    struct Row {
        // The party with its country or region in parentheses.
        QString name;
        // What it does and which data it receives.
        QString detail;
    };
    QString title;
    QString note;
    QList<Row> rows;
};

// A section with a new id.
LegalSection legalSection(const QString &title, const QStringList &paragraphs);

// A document with its texts already in the in-app language.
struct LegalDocument {
    QString title;
    QString intro;
    QList<LegalSection> sections;
    std::optional<LegalAppendix> appendix;
    QString effective;
};

class LegalDocumentView : public SheetPage
{
    Q_OBJECT
public:
    static constexpr QSize kSize{640, 720};

    // Without `onClose` the header shows only the title and Escape does nothing.
    LegalDocumentView(const LegalDocument &document, std::function<void()> onClose, QWidget *parent = nullptr);

    // "3." for the third section, "3.1" for its first paragraph: positions counted from 1.
    static QString sectionNumber(int section);
    static QString paragraphNumber(int section, int paragraph);
    // "生效日期：2026-11-29" / "Effective date: 2026-11-29".
    static QString effectiveLine(const QString &effective);

    const LegalDocument &document() const { return m_document; }
    SheetHeader *header() const { return m_header; }
    SheetScrollArea *scrollArea() const { return m_scroll; }
    SheetText *dateLine() const { return m_date; }
    // The heading of section `index` (from 0) and the number shown beside its paragraph `paragraph`.
    SheetText *sectionHeading(int index) const;
    SheetText *paragraphNumberLabel(int index, int paragraph) const;
    // The appendix's disclosure control; none for a document without an appendix.
    QAbstractButton *appendixToggle() const { return m_appendixToggle; }
    bool isAppendixOpen() const { return m_appendixOpen; }
    void setAppendixOpen(bool open);
    QWidget *appendixBody() const { return m_appendixBody; }
    // Every text shown, in order.
    QList<SheetText *> texts() const;

protected:

private:
    QWidget *makeSection(int index, const LegalSection &section);
    QWidget *makeAppendix(const LegalAppendix &appendix);
    QWidget *makeContact();

    LegalDocument m_document;
    SheetHeader *m_header;
    SheetScrollArea *m_scroll;
    QWidget *m_content = nullptr;
    SheetText *m_date = nullptr;
    QList<SheetText *> m_headings;
    QList<QList<SheetText *>> m_numbers;
    QAbstractButton *m_appendixToggle = nullptr;
    SheetSymbol *m_appendixChevron = nullptr;
    QWidget *m_appendixBody = nullptr;
    SpringAnimation *m_appendixMotion = nullptr;
    bool m_appendixOpen = false;
};

// Builds its document's view afresh each time it is shown, from texts resolved at that moment, so it follows the
// in-app language and every presentation starts with the appendix closed.
class LegalDocumentHost : public QWidget
{
    Q_OBJECT
public:
    LegalDocumentView *view() const { return m_view; }

protected:
    LegalDocumentHost(std::function<LegalDocument()> document, std::function<void()> onClose, QWidget *parent);
    void showEvent(QShowEvent *event) override;

private:
    void rebuild();

    std::function<LegalDocument()> m_document;
    std::function<void()> m_onClose;
    LegalDocumentView *m_view = nullptr;
    // Built and not shown yet: the first showing needs no second build.
    bool m_fresh = false;
};

} // namespace pelko
