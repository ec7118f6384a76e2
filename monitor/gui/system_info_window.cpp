/*
 * Shows a dialog with a two-column, read-only table of system facts: the facts given by the
 * caller, then one for the display platform and one for each screen, gathered when the dialog is
 * built. Each label is a text id translated through the language, with an optional argument put
 * into it; the value column shows the fact's value as given. An OK button accepts the dialog.
 */
#include "monitor/gui/system_info_window.h"

#include "foundation/text_ids.h"

#include "foundation/language.h"

#include <QBoxLayout>
#include <QGuiApplication>
#include <QHeaderView>
#include <QPushButton>
#include <QScreen>
#include <QTableWidget>

SystemInfoWindow::SystemInfoWindow(const CLanguage& language, QList<SystemFact> facts,
                                   QWidget* parent)
    : QDialog(parent), m_facts(std::move(facts))
{
    setObjectName(QStringLiteral("systemInfo"));
    setWindowTitle(language.text(text_id::kSystemInfo));
    // The display facts come after the caller's and are read only here, so a screen added later is
    // not listed.
    m_facts.append(displayFacts());

    auto* table = new QTableWidget(int(m_facts.size()), 2, this);
    table->setObjectName(QStringLiteral("facts"));
    table->horizontalHeader()->hide();
    table->verticalHeader()->hide();
    table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table->setSelectionBehavior(QAbstractItemView::SelectRows);
    table->setWordWrap(false);
    for (int row = 0; row < int(m_facts.size()); ++row) {
        const SystemFact& f = m_facts[row];
        QString label = language.text(f.label);
        // The argument fills the first placeholder of the translated label; an empty argument
        // leaves the label unchanged.
        if (!f.labelArgument.isEmpty())
            label = label.arg(f.labelArgument);
        table->setItem(row, 0, new QTableWidgetItem(label));
        table->setItem(row, 1, new QTableWidgetItem(m_facts[row].value));
    }
    // Columns are fitted to their content before the last one stretches, so the labels fit and the
    // values take the remaining width.
    table->resizeColumnsToContents();
    table->horizontalHeader()->setStretchLastSection(true);

    auto* ok = new QPushButton(language.text(text_id::kOk), this);
    // The name follows the ctl<id> pattern by which tests find controls.
    ok->setObjectName(QStringLiteral("ctl1"));
    ok->setDefault(true);
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(ok);
    auto* all = new QVBoxLayout(this);
    all->addWidget(table);
    all->addLayout(buttons);
    resize(640, 420);
}

QList<SystemFact> SystemInfoWindow::displayFacts()
{
    QList<SystemFact> facts;
    // For a 1920 by 1080 screen at 96 logical dpi with a pixel ratio of 1.25, the value reads
    // "1920 x 1080, 96 dpi, x1.25"; only the dpi is rounded.
    facts.append({text_id::kFactDisplayPlatform, QGuiApplication::platformName()});
    for (const QScreen* screen : QGuiApplication::screens()) {
        const QSize size = screen->size();
        // The screen's name is the label argument, so each row's label names its own screen.
        facts.append({text_id::kFactScreen,
                      QStringLiteral("%1 x %2, %3 dpi, x%4")
                          .arg(size.width())
                          .arg(size.height())
                          .arg(qRound(screen->logicalDotsPerInch()))
                          .arg(screen->devicePixelRatio()),
                      screen->name()});
    }
    return facts;
}
