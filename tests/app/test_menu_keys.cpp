// The menus from the keyboard: every access key of the menu tree and the pair of menus that
// share one ("&File" and "&Find"); and no menu of Qt's own on the menu bar or the toolbar.
#include "app/support/MainWindowFixture.h"

#include "widgets/StringGrid.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QMenu>
#include <QMenuBar>
#include <QSignalSpy>
#include <QTest>
#include <QToolBar>
#include <QToolButton>

#include <memory>

using namespace havenlist;
using havenlist::test::MainWindowFixture;

namespace {

class MenuKeys : public MainWindowFixture {
protected:
    // Where a key goes: the open menu, else the widget with the focus.
    static QWidget* keyTarget()
    {
        if (QWidget* popup = QApplication::activePopupWidget())
            return popup;
        return QApplication::focusWidget();
    }

    // Alt held down, the letter, Alt let go: as a person presses Alt+F.
    static void pressAlt(char letter)
    {
        const auto key = Qt::Key(Qt::Key_A + (letter - 'A'));
        QTest::keyPress(keyTarget(), Qt::Key_Alt, Qt::AltModifier);
        QTest::keyClick(keyTarget(), key, Qt::AltModifier);
        QTest::keyRelease(keyTarget(), Qt::Key_Alt);
    }

    static void press(char letter)
    {
        QTest::keyClick(keyTarget(), Qt::Key(Qt::Key_A + (letter - 'A')));
    }

    static void escape() { QTest::keyClick(keyTarget(), Qt::Key_Escape); }

    static QMenu* openMenu() { return qobject_cast<QMenu*>(QApplication::activePopupWidget()); }

    // Closes every menu and leaves the menu bar.
    static void closeMenus()
    {
        for (int i = 0; i < 3 && (QApplication::activePopupWidget() ||
                                  qobject_cast<QMenuBar*>(QApplication::focusWidget()));
             ++i)
            escape();
    }

    void SetUp() override
    {
        MainWindowFixture::SetUp();
        form->WebGrid1->setFocus();
    }
    void TearDown() override
    {
        closeMenus();
        MainWindowFixture::TearDown();
    }
};

TEST_F(MenuKeys, AltAndALetterOpensTheFirstMenuWithItEveryTime)
{
    struct {
        char letter;
        QMenu* menu;
    } cases[] = {{'F', form->File1}, {'E', form->Edit1}, {'H', form->Help1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.letter);
        // Three times in a row, the menu left open each time, then three times closing it.
        for (int time = 0; time < 6; ++time) {
            pressAlt(c.letter);
            ASSERT_EQ(openMenu(), c.menu) << "press " << time + 1;
            EXPECT_EQ(c.menu->activeAction(), c.menu->actions().constFirst());
            if (time >= 3)
                closeMenus();
        }
        closeMenus();
    }
}

TEST_F(MenuKeys, TheSharedLetterMovesOnToTheNextMenuWithIt)
{
    pressAlt('F');
    ASSERT_EQ(openMenu(), form->File1);
    press('F');
    EXPECT_EQ(openMenu(), form->Find1);
    press('F');
    EXPECT_EQ(openMenu(), form->File1);
    closeMenus();

    // From a menu without the letter, to the next one that has it.
    pressAlt('E');
    press('F');
    EXPECT_EQ(openMenu(), form->Find1);
    closeMenus();

    // The letter alone on the highlighted bar opens the first.
    QTest::keyClick(form.get(), Qt::Key_Alt);
    ASSERT_TRUE(form->menuBar()->hasFocus());
    press('F');
    EXPECT_EQ(openMenu(), form->File1);
}

TEST_F(MenuKeys, AltFThenFThenWFindsInTheWebColumn)
{
    dialogs.inputs.push_back(std::nullopt);
    pressAlt('F');
    press('F');
    press('W');
    EXPECT_EQ(dialogs.shown, QStringList{"input: Searching Web|Enter Searching String"});
    EXPECT_EQ(openMenu(), nullptr);
}

// Every access key of the tree reaches its own item, and nothing else.
TEST_F(MenuKeys, EveryAccessKeyReachesItsItem)
{
    struct Path {
        const char* keys; // the bar's letter, then the letters inside the menus
        QAction* item;
    };
    const Path paths[] = {
        {"FN", form->New1},     {"FO", form->Open1},      {"FS", form->Save1},
        {"FA", form->SaveAs1},  {"FP", form->Print1},     {"FX", form->Exit1},
        {"EA", form->AddWeb1},  {"ED", form->DeleteWeb1}, {"ESW", form->Web1},
        {"ESR", form->Remark2}, {"FFW", form->Adress1},   {"FFR", form->Remark1},
        {"HH", form->Help2},    {"HA", form->About1},
    };
    // The commands stay out of it: only which item the keys reach counts here.
    std::vector<std::unique_ptr<QSignalSpy>> spies;
    QList<QAction*> items;
    for (QMenu* menu : {form->File1, form->Edit1, form->SortbyWeb1, form->Find1, form->Help1}) {
        for (QAction* item : menu->actions()) {
            QObject::disconnect(item, nullptr, form.get(), nullptr);
            items << item;
            spies.push_back(std::make_unique<QSignalSpy>(item, &QAction::triggered));
        }
    }
    for (const Path& path : paths) {
        SCOPED_TRACE(path.keys);
        for (auto& spy : spies)
            spy->clear();
        pressAlt(path.keys[0]);
        for (const char* key = path.keys + 1; *key; ++key)
            press(*key);
        for (qsizetype i = 0; i < items.size(); ++i) {
            EXPECT_EQ(spies[i]->count(), items[i] == path.item ? 1 : 0)
                << items[i]->objectName().toStdString();
        }
        EXPECT_EQ(openMenu(), nullptr);
        closeMenus();
    }
}

TEST_F(MenuKeys, MenuBarAndToolBarHaveNoMenuOfTheirOwn)
{
    QWidget* places[] = {form->menuBar(), form->ToolBar1, form->ToolButton1,
                         form->ToolBar1->findChild<QWidget*>("ToolButton5"), form.get()};
    for (QWidget* place : places) {
        ASSERT_NE(place, nullptr);
        SCOPED_TRACE(place->objectName().toStdString());
        for (const auto reason : {QContextMenuEvent::Mouse, QContextMenuEvent::Keyboard}) {
            const QPoint at(2, 2);
            QContextMenuEvent event(reason, at, place->mapToGlobal(at));
            QApplication::sendEvent(place, &event);
            EXPECT_EQ(QApplication::activePopupWidget(), nullptr);
            closeMenus();
        }
    }
    EXPECT_TRUE(form->ToolBar1->isVisible());
}

} // namespace
