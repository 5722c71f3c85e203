#pragma once
// The length budget of a practice answer: 100 units, where a word costs 10/7 of a unit and a Chinese, Japanese or
// Korean character one, so 70 words or 100 characters fill it. Every edit of the answer passes through it.
#include "core/app_language.h"

#include <QRegularExpression>
#include <QString>

namespace pelko {

struct PracticeTextCount {
    qsizetype words = 0;
    qsizetype cjk = 0;
};

struct PracticeBudgetLabel {
    QString text;
    // The number the label shows.
    qint64 remaining = 0;
    // Counts characters rather than words.
    bool characters = false;
    // Shown in the warning red: 10 or less left.
    bool warning = false;
};

inline constexpr double kPracticeBudget = 100;
inline constexpr double kPracticeWordCost = 10.0 / 7.0;

// One kana, CJK ideograph or Hangul syllable; compiled once, on first use.
const QRegularExpression &practiceCJKRegex();
// CJK characters, and words: the pieces between white space once each CJK character became a space, that hold a
// letter or a digit.
PracticeTextCount practiceWordCount(const QString &text);
double practiceWeight(const QString &text);
// What an edit from `old` to `proposed` leaves: the proposed text when it fits; the old one when that already
// filled the budget; else the longest prefix of the proposed text, in whole user-perceived characters, that fits.
QString practiceClampAnswer(const QString &old, const QString &proposed);
// "70 words left" / "还能写 100 字": characters when the text holds a CJK character or the interface is Chinese,
// Japanese or Korean, else words.
PracticeBudgetLabel practiceBudgetLabel(const QString &text, AppLanguage language);

} // namespace pelko
