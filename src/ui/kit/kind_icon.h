#pragma once
// A rounded tile with the symbol of a source kind, for lists of imported files.
#include "model/source_kind.h"

#include <QWidget>

namespace pelko {

// The symbol name of `kind`.
QString kindSymbolName(SourceKind kind);

class KindIcon : public QWidget
{
    Q_OBJECT
public:
    static constexpr qreal kCornerRadius = 7;
    static constexpr qreal kSymbolRatio = 0.42;

    KindIcon(SourceKind kind, qreal size, QWidget *parent = nullptr);

    SourceKind kind() const { return m_kind; }
    void setKind(SourceKind kind);
    qreal tileSize() const { return m_size; }

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    SourceKind m_kind;
    qreal m_size;
};

} // namespace pelko
