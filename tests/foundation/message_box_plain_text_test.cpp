// Message boxes show outside text (file names, paths, device texts) as it
// stands: markup in a file name is letters, never a heading, a colour or an
// image to load.

#include "foundation/gui/message_box_prompter.h"

#include <QApplication>
#include <QLabel>
#include <QMessageBox>
#include <QTest>
#include <QTimer>

class MessageBoxPlainTextTest : public QObject
{
    Q_OBJECT

private slots:
    // Three texts with tags, an entity and a whole page; shown as AutoText, each of them would be
    // taken as rich text.
    void outsideTextIsPlainText_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addRow("a day file named in markup")
            << QStringLiteral("File \"<h1><font color=red>x</font><img src=x>.db\" is corrupt.");
        QTest::addRow("a path with an entity")
            << QStringLiteral("The file /tmp/a&amp;b<br>c.hlc20 could not be read.");
        QTest::addRow("a whole page") << QStringLiteral("<html><body><b>bold</b></body></html>");
    }

    void outsideTextIsPlainText()
    {
        QFETCH(QString, text);
        MessageBoxPrompter prompter;
        // Both formats start as AutoText, so a box that is never found fails the comparisons.
        Qt::TextFormat boxFormat = Qt::AutoText;
        Qt::TextFormat labelFormat = Qt::AutoText;
        QString shown;
        // ask blocks in the box's modal loop, so a 5 ms timer, which runs inside that loop, finds
        // the box and closes it.
        QTimer watch;
        connect(&watch, &QTimer::timeout, this, [&] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (!box)
                return;
            watch.stop();
            boxFormat = box->textFormat();
            // qt_msgbox_label is the object name of QMessageBox's text label; the label's format
            // is checked as well as the box's.
            if (auto* label = box->findChild<QLabel*>(QStringLiteral("qt_msgbox_label"))) {
                labelFormat = label->textFormat();
                shown = label->text();
            }
            box->accept();
        });
        watch.start(5);
        PromptRequest r;
        r.caption = QStringLiteral("Error");
        r.text = text;
        r.icon = PromptIcon::Error;
        prompter.ask(r);
        QCOMPARE(boxFormat, Qt::PlainText);
        QCOMPARE(labelFormat, Qt::PlainText);
        // The label shows the input unchanged, so the entity stays as typed and no tag is dropped.
        QCOMPARE(shown, text);
    }
};

QTEST_MAIN(MessageBoxPlainTextTest)
#include "message_box_plain_text_test.moc"
