#pragma once
// Small pieces the database window and its panels share: colours, the two
// report lists, their cells and a message to the operator.

#include <QColor>
#include <QList>
#include <QStringList>
#include <cstdint>

class CLanguage;
class Prompter;
class QTableWidget;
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

} // namespace database_window
