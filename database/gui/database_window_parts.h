#pragma once
// Small pieces the database window and its panels share: colours, the two
// report lists, their cells and a message to the operator.

#include <QColor>
#include <QList>
#include <QObject>
#include <QStringList>
#include <cstdint>
#include <functional>

class CLanguage;
class Prompter;
class QTableWidget;
class QLineEdit;
class QTableWidgetItem;
class QWidget;
enum class PromptIcon;

namespace database_window {

// Maximum edits that differ from the day's maximum are drawn on orange.
constexpr uint32_t kHighlightColor = 0x002D78FF;

QColor color(uint32_t colorref);
// A list view in report style: full-row single selection, grid lines, the
// given columns.
QTableWidget* reportList(QWidget* parent, const QStringList& headers, const QList<int>& widths,
                         const QList<Qt::Alignment>& alignments);
QTableWidgetItem* cell(const QString& text, Qt::Alignment alignment);
// A message box with an OK button and caption `captionId`.
void tell(Prompter& prompter, const CLanguage& language, unsigned captionId, const QString& text,
          PromptIcon icon);

// Calls `onLeave` when the focus leaves `edit`: where a field whose text
// cannot be taken yet is reported, once, when the operator is done with it
// rather than at every keystroke.
void whenLeft(QLineEdit* edit, std::function<void()> onLeave);
// Lets only digits be typed (at most `digits` of them).
void acceptDigits(QLineEdit* edit, int digits);
// Lets only what may become a decimal number be typed: a sign, digits and
// one '.' or ','.
void acceptDecimal(QLineEdit* edit);

} // namespace database_window
