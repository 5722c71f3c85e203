#pragma once
// Wrapping chips of texts (the chapters of a lecture), each one shown chosen or not; a click hands its text to
// `toggle`. A text is its own identity, so two equal texts share one chip state. Titles come from summaries and
// are shown as plain text.
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QWidget>
#include <functional>

namespace pelko {

class StyledButton;

class FlowChips : public QWidget
{
    Q_OBJECT
public:
    static constexpr qreal kSpacing = 6;

    FlowChips(const QStringList &items, const QSet<QString> &selected, std::function<void(const QString &)> toggle,
              QWidget *parent = nullptr);

    QStringList items() const { return m_items; }
    QSet<QString> selected() const { return m_selected; }
    void setSelected(const QSet<QString> &selected);
    QList<StyledButton *> chips() const { return m_chips; }

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;

private:
    void restyle();

    QStringList m_items;
    QSet<QString> m_selected;
    QList<StyledButton *> m_chips;
};

} // namespace pelko
