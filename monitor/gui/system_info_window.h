#pragma once
// "System Info" of the about box: the facts the platform gives about itself
// (system_facts.h) and about its screens, in a read-only two-column list.

#include "foundation/system_facts.h"

#include <QDialog>

class CLanguage;
class QTableWidget;

class SystemInfoWindow : public QDialog
{
    Q_OBJECT
public:
    // Shows `facts` followed by the facts of the windowing system.
    SystemInfoWindow(const CLanguage& language, QList<SystemFact> facts, QWidget* parent = nullptr);

    // The windowing system and each screen.
    static QList<SystemFact> displayFacts();

    QList<SystemFact> shownFacts() const { return m_facts; }

private:
    QList<SystemFact> m_facts;
};
