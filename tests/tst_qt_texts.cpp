// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The Mozaro developers
#include "tests/form_fixture.h"

#include <QAbstractButton>
#include <QAccessible>
#include <QApplication>
#include <QMenu>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QTest>
#include <QTimer>
#include <QTranslator>

#include <memory>

namespace {

// A text a Bulgarian reader can read: Cyrillic words, without a Latin letter. Accelerator marks
// and the shortcut after a tab are left aside.
bool isBulgarian(const QString &text)
{
    const QString words = text.section(u'\t', 0, 0).remove(u'&');
    bool cyrillic = false;
    for (const QChar c : words) {
        if (c.isLetter() && c.script() != QChar::Script_Cyrillic)
            return false;
        cyrillic = cyrillic || c.script() == QChar::Script_Cyrillic;
    }
    return cyrillic;
}

// Qt's catalogue of its texts that the application set-up installs.
const QTranslator *qtCatalogue()
{
    return QCoreApplication::instance()->findChild<QTranslator *>(
        QString(), Qt::FindDirectChildrenOnly);
}

} // namespace

// The texts that Qt draws for the program, in the program's language whatever the locale.
class tst_QtTexts : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init()
    {
        form = std::make_unique<TestForm>();
        form->Show();
    }
    void cleanup() { form.reset(); }

    void plainStartReadsNoCatalogue();
    void textPanelContextMenu();
    void errorReportButton();
    void actionNamesForScreenReaders();

private:
    std::unique_ptr<TestForm> form;
};

void tst_QtTexts::plainStartReadsNoCatalogue()
{
    // The window's first frame shows none of Qt's texts, so Qt's catalogue waits for one.
    QVERIFY(QTest::qWaitForWindowExposed(form->window()));
    QCoreApplication::processEvents();
    QVERIFY(qtCatalogue());
    QVERIFY(qtCatalogue()->isEmpty());
}

void tst_QtTexts::textPanelContextMenu()
{
    auto *panel = static_cast<QPlainTextEdit *>(form->Text1(0).widget());
    const std::unique_ptr<QMenu> menu(panel->createStandardContextMenu());
    QStringList entries;
    for (const QAction *action : menu->actions()) {
        if (!action->isSeparator())
            entries << action->text();
    }
    // A read-only panel offers to copy and to select everything.
    QCOMPARE(entries.size(), 2);
    for (const QString &entry : entries)
        QVERIFY2(isBulgarian(entry), qPrintable(entry));
}

void tst_QtTexts::errorReportButton()
{
    QStringList buttons;
    QTimer::singleShot(0, [&buttons] {
        if (auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget())) {
            for (const QAbstractButton *button : box->buttons())
                buttons << button->text();
            box->accept();
        }
    });
    form->dispatch(QStringLiteral("Picture2_DragDrop"), [this] { form->Picture2(30).Cls(); });
    QCOMPARE(buttons.size(), 1);
    QVERIFY2(isBulgarian(buttons.first()), qPrintable(buttons.first()));
}

void tst_QtTexts::actionNamesForScreenReaders()
{
    // What a screen reader reads of the clear button's actions: their names and descriptions in
    // Qt's words.
    QAccessibleInterface *button =
        QAccessible::queryAccessibleInterface(form->Command1(0).widget());
    QVERIFY(button && button->actionInterface());
    const QStringList actions = button->actionInterface()->actionNames();
    QVERIFY(!actions.isEmpty());
    for (const QString &action : actions) {
        for (const QString &text : { button->actionInterface()->localizedActionName(action),
                 button->actionInterface()->localizedActionDescription(action) })
            QVERIFY2(isBulgarian(text), qPrintable(text));
    }
}

QTEST_MAIN(tst_QtTexts)
#include "tst_qt_texts.moc"
