// Pictures of the parameter editor for the documentation, in Russian and
// English: online after the automatic read, offline, a changed value, a value
// out of range, and the firmware dialog. editor_screenshots <folder>; not a
// test.

#include "editor_rig.h"
#include "params/gui/firmware_window.h"
#include "params/gui/param_grid_model.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QSignalSpy>
#include <QTextStream>
#include <QTreeView>

namespace {

bool save(QWidget& w, const QString& folder, const QString& name)
{
    QCoreApplication::processEvents();
    const QString path = folder + u'/' + name + QStringLiteral(".png");
    const bool ok = w.grab().save(path);
    QTextStream(stdout) << (ok ? "wrote " : "FAILED ") << path << '\n';
    return ok;
}

bool waitFor(QSignalSpy& spy, int count)
{
    QDeadlineTimer deadline(20000);
    while (spy.count() < count && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    return spy.count() >= count;
}

bool shoot(const QString& folder, int language)
{
    const QString suffix = language == 1 ? QStringLiteral("_en") : QStringLiteral("_ru");
    bool ok = true;
    {
        EditorRig rig(language);
        for (uint32_t r = 150; r <= 178; ++r) // a commissioned station
            rig.fake.setRegister(r, r == 159 ? 60 : r == 175 ? 417 : r == 177 ? 8 : int32_t(r % 2));
        CSettDevDlg dlg(rig.session(8, true));
        QSignalSpy done(&dlg, &CSettDevDlg::ioFinished);
        dlg.show();
        ok &= waitFor(done, 1);
        dlg.expandAll(true);
        auto* model = static_cast<ParamGridModel*>(dlg.grid()->model());
        dlg.grid()->setCurrentIndex(model->indexOfItem(2));
        ok &= save(dlg, folder, QStringLiteral("param_editor_online") + suffix);

        // A changed value: bold and red until it is written.
        model->setData(model->indexOfItem(9), QStringLiteral("120"), Qt::EditRole);
        model->setData(model->indexOfItem(0), QStringLiteral("2"), Qt::EditRole);
        dlg.grid()->setCurrentIndex(model->indexOfItem(9));
        ok &= save(dlg, folder, QStringLiteral("param_editor_changed") + suffix);
        dlg.model().item(0).setChanged(false);
        dlg.model().item(9).setChanged(false);
    }
    {
        EditorRig rig(language);
        CSettDevDlg dlg(rig.session(10, false));
        dlg.show();
        ok &= save(dlg, folder, QStringLiteral("param_editor_offline") + suffix);

        // A file brought a value the range does not allow.
        auto* model = static_cast<ParamGridModel*>(dlg.grid()->model());
        dlg.model().item(0).setRegisterValue(5);
        model->refresh();
        dlg.grid()->setCurrentIndex(model->indexOfItem(0));
        dlg.grid()->clearSelection(); // the warning colour shows, the description stays
        ok &= save(dlg, folder, QStringLiteral("param_editor_out_of_range") + suffix);
    }
    {
        CLanguage l;
        l.setLanguage(language);
        CFirmwareDlg dlg(l);
        dlg.show();
        ok &= save(dlg, folder, QStringLiteral("firmware_dialog") + suffix);
    }
    return ok;
}

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    const QString folder = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral(".");
    bool ok = true;
    for (int language : {1, 0})
        ok &= shoot(folder, language);
    return ok ? 0 : 1;
}
