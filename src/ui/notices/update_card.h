#pragma once
// The update card over the main window: a dimmed backdrop and a centred card naming the new version, up to four note
// lines, "Update" and, unless the update is required, "Not Now". A pure view: it shows its model and calls the two
// actions it is given; when it shows and what the actions do belong to the update prompt.
#include <QList>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QWidget>
#include <functional>

namespace pelko {

class FittedText;
class SpringAnimation;
class StyledButton;

struct UpdateCardModel {
    // "required" for the required card, "web-" and the build for an offer.
    QString id;
    QString version;
    QStringList notes;
    bool required = false;
    bool operator==(const UpdateCardModel &) const = default;
};

class UpdateCard : public QWidget
{
    Q_OBJECT
public:
    static constexpr qreal kMaximumWidth = 420;
    static constexpr qreal kCornerRadius = 28;
    static constexpr int kShownNotes = 4;

    explicit UpdateCard(UpdateCardModel model, QWidget *parent = nullptr);

    static QString title(const UpdateCardModel &model);
    // An offer names the running program's version, not the new one.
    static QString message(const UpdateCardModel &model);

    const UpdateCardModel &model() const { return m_model; }
    FittedText *titleText() const { return m_title; }
    FittedText *messageText() const { return m_message; }
    // None for a card without notes.
    QWidget *notesBox() const { return m_notesBox; }
    QList<FittedText *> noteLines() const { return m_noteLines; }
    // None on a required card.
    StyledButton *laterButton() const { return m_later; }
    StyledButton *updateButton() const { return m_update; }

Q_SIGNALS:
    void updateClicked();
    void laterClicked();

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void fitButtonLabels();

    UpdateCardModel m_model;
    FittedText *m_title;
    FittedText *m_message;
    QWidget *m_notesBox = nullptr;
    QList<FittedText *> m_noteLines;
    StyledButton *m_later = nullptr;
    StyledButton *m_update;
};

// The whole overlay: it covers its parent, dims it and holds the card 24 points from the sides. Escape runs "Not
// Now" and Return "Update"; a click on the backdrop runs "Not Now" unless the update is required.
class UpdateCardLayer : public QWidget
{
    Q_OBJECT
public:
    static constexpr qreal kSideMargin = 24;
    static constexpr qreal kEntryScale = 0.94;

    UpdateCardLayer(UpdateCardModel model, QWidget *parent);

    std::function<void()> onUpdate;
    std::function<void()> onLater;

    const UpdateCardModel &model() const { return m_card->model(); }
    // A different model replaces the card in place.
    void setModel(const UpdateCardModel &model);
    UpdateCard *card() const { return m_card; }
    qreal backdropOpacity() const;

    // Fades the backdrop in and brings the card in from 0.94 on the prompt's spring.
    void present();
    // The way out, on the same spring; the layer hides at the end, and a later present() brings it back.
    void dismiss();
    bool isDismissing() const { return m_dismissing; }

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void makeCard(const UpdateCardModel &model);
    void placeCard();
    void setPresence(qreal presence);
    void runLater();
    void runUpdate();

    QPointer<UpdateCard> m_card;
    SpringAnimation *m_motion;
    qreal m_presence = 0;
    bool m_dismissing = false;
    bool m_pressedOnBackdrop = false;
};

} // namespace pelko
