#pragma once
// The side panel's control in the window toolbar. While the panel is closed: a pill that opens it. While it is
// open: a header row as wide as the panel, with the button that closes it and, at the other end, the action of
// the page shown (delete the whole chat history, or the notes' text-format sheet).
#include <QWidget>

namespace pelko {

class PanelModeSwitch;
class StyledButton;

class AIChatToolbarControl : public QWidget
{
    Q_OBJECT
public:
    static constexpr double kHeaderInset = 20;

    explicit AIChatToolbarControl(QWidget *parent = nullptr);

    // The open header's width for the panel's width and the toolbar's room.
    static double headerWidth(double panelWidth, double toolbarMaxWidth);

    StyledButton *openButton() const { return m_open; }
    StyledButton *closeButton() const { return m_close; }
    StyledButton *deleteButton() const { return m_delete; }
    StyledButton *formatButton() const { return m_format; }
    PanelModeSwitch *modeSwitch() const { return m_modeSwitch; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void refresh();
    void relayout();
    void retranslate();

    StyledButton *m_open;
    QWidget *m_header;
    StyledButton *m_close;
    StyledButton *m_delete;
    StyledButton *m_format;
    PanelModeSwitch *m_modeSwitch;
};

} // namespace pelko
