// The main window and the About box as a screen reader meets them: panel buttons it can press,
// the count indicator as a status bar whose changes are announced, the focus back on the grid's
// current cell after every command, and an About box that reads each text once.
#include "app/Havenlist02.h"
#include "app/support/MainWindowFixture.h"
#include "support/AccessibleEvents.h"
#include "widgets/Panel.h"
#include "widgets/StringGrid.h"
#include "widgets/StringGridAccessible.h"

#include <QAccessible>
#include <QApplication>
#include <QClipboard>
#include <QLabel>
#include <QMenuBar>
#include <QPushButton>

#include <functional>

using havenlist::Confirmation;
using havenlist::StringGridAccessible;
using havenlist::test::accessible;
using havenlist::test::AccessibleEvents;
using havenlist::test::MainWindowFixture;

namespace {

// Goes through the accessible action interface instead of a mouse event, as assistive software
// does, then handles pending events so that callers see the result. A failed ASSERT leaves only
// this helper; the calling test goes on.
void press(QWidget* widget)
{
    QAccessibleInterface* iface = accessible(widget);
    ASSERT_NE(iface->actionInterface(), nullptr);
    iface->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    QCoreApplication::processEvents();
}

using Accessibility = MainWindowFixture;

TEST_F(Accessibility, PanelButtonsArePushButtonsWhosePressRunsTheirCommand)
{
    // Each case pairs a panel with a check of the effect its own command has, so a panel wired to
    // the wrong command fails.
    struct Case {
        const char* caption;
        havenlist::Panel* TForm1::*panel;
        std::function<void()> expectRan;
    };
    const Case cases[] = {
        {"Add Web", &TForm1::Panel3, [this] { EXPECT_EQ(countText(), "3"); }},
        {"Delete Web", &TForm1::Panel1, [this] { EXPECT_EQ(countText(), "1"); }},
        {"Copy Web To ClipBoard", &TForm1::Panel4,
         [] { EXPECT_EQ(QGuiApplication::clipboard()->text(), "http://a.example"); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.caption);
        // Reloaded for every case, so each starts from two entries: adding gives 3 and deleting
        // gives 1, whatever the case before did.
        load({{"http://a.example", "a"}, {"http://b.example", "b"}});
        // Replaces what the clipboard held, so the address found there later must come from this
        // press.
        QGuiApplication::clipboard()->setText("old");
        havenlist::Panel* panel = form.get()->*c.panel;
        QAccessibleInterface* iface = accessible(panel);
        EXPECT_EQ(iface->role(), QAccessible::Button);
        EXPECT_EQ(iface->text(QAccessible::Name), c.caption);
        EXPECT_FALSE(iface->state().focusable);
        press(panel);
        c.expectRan();
        EXPECT_FALSE(panel->isLowered());
    }
}

TEST_F(Accessibility, CountIndicatorIsAStatusBarThatAnnouncesEachChange)
{
    QAccessibleInterface* status = accessible(form->Panel5);
    EXPECT_EQ(status->role(), QAccessible::StatusBar);
    EXPECT_EQ(status->text(QAccessible::Name), "Webs: 1");
    EXPECT_EQ(status->text(QAccessible::Description), "Saved");

    // The steps share one window and build on each other: the count goes from 1 to 2 and back to
    // 1. Returning to the first count does not make the collection saved again, so the description
    // stays the same.
    struct Step {
        const char* what;
        std::function<void(TForm1&)> run;
        const char* name;
        const char* description;
    };
    const Step steps[] = {
        {"Add", [](TForm1& f) { f.AddWeb1Click(); }, "Webs: 2", "Unsaved changes"},
        {"Delete", [](TForm1& f) { f.DeleteWeb1Click(); }, "Webs: 1", "Unsaved changes"},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.what);
        // A new recorder for each step, so that the single announcement expected below is this
        // step's own.
        AccessibleEvents events;
        s.run(*form);
        const auto named = events.of(QAccessible::NameChanged, form->Panel5);
        // Ends the test on any other number, which also keeps front() from being called on an
        // empty list.
        ASSERT_EQ(named.size(), 1u) << "one announcement, never a bare number or the old count";
        EXPECT_EQ(named.front().nameThen.toStdString(), s.name);
        EXPECT_EQ(status->text(QAccessible::Description), s.description);
    }
}

TEST_F(Accessibility, DeleteReadsOutTheEntryThatIsNowCurrent)
{
    // The current row is 1, that of "first". Once it is deleted, "second" is the entry that must
    // be current and read out.
    load({{"first", "1"}, {"second", "2"}, {"third", "3"}});
    grid().setCurrentRow(1);
    form->WebGrid1->setFocus();
    // Created after setFocus(), so the focus event from the preparation is not mistaken for one
    // caused by the deletion.
    AccessibleEvents events;
    form->DeleteWeb1Click();
    const auto focus = events.of(QAccessible::Focus, form->WebGrid1);
    ASSERT_FALSE(focus.empty());
    const int child = StringGridAccessible::childIndexOf(form->WebGrid1->currentIndex());
    // Only the last focus event counts, since it decides where a screen reader ends up; earlier
    // ones may name other cells.
    EXPECT_EQ(focus.back().child, child);
    EXPECT_EQ(accessible(form->WebGrid1)->child(child)->text(QAccessible::Name), "second");
}

TEST_F(Accessibility, FocusReturnsToTheGridAfterEveryCommandAndBox)
{
    // script queues the answers that the command's dialogs will take, or does nothing where none
    // is needed; run then calls the command. The script therefore has to come first.
    struct Case {
        const char* what;
        std::function<void()> script;
        std::function<void(TForm1&)> run;
    };
    const Case cases[] = {
        {"Find, not found", [this] { dialogs.inputs.push_back(QString("zzz")); },
         [](TForm1& f) { f.Adress1Click(); }},
        {"Find, cancelled", [this] { dialogs.inputs.push_back(std::nullopt); },
         [](TForm1& f) { f.Remark1Click(); }},
        {"New, prompt cancelled",
         [this] {
             // Marks the collection as changed so that New has something to ask about; the queued
             // Cancel then leaves it as it is.
             form->Modified = true;
             dialogs.confirmations.push_back(Confirmation::Cancel);
         },
         [](TForm1& f) { f.New1Click(); }},
        {"Open, dialog cancelled", [this] { dialogs.openFiles.push_back(std::nullopt); },
         [](TForm1& f) { f.Open1Click(); }},
        {"Help", [] {}, [](TForm1& f) { f.Help2Click(); }},
        {"About", [this] { dialogs.modals.push_back([](QDialog& box) { box.close(); }); },
         [](TForm1& f) { f.About1Click(); }},
        {"Add Web", [] {}, [](TForm1& f) { f.AddWeb1Click(); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // As after a menu was used: the grid does not have the focus.
        form->WebGrid1->clearFocus();
        // If the grid still had the focus, the check after the command would pass without the
        // command doing anything.
        ASSERT_FALSE(form->WebGrid1->hasFocus());
        c.script();
        AccessibleEvents events;
        c.run(*form);
        // Handles events still pending, so a focus change that the command put off is also seen.
        QCoreApplication::processEvents();
        EXPECT_TRUE(form->WebGrid1->hasFocus());
        const auto focus = events.of(QAccessible::Focus, form->WebGrid1);
        ASSERT_FALSE(focus.empty());
        EXPECT_EQ(focus.back().child,
                  StringGridAccessible::childIndexOf(form->WebGrid1->currentIndex()));
        // The cancelled New leaves the flag set. Cleared here, it cannot make a later case, such
        // as Open, ask about unsaved changes with no answer queued.
        form->Modified = false;
    }
}

// Walks the box's accessible children and sorts their names by role into labels and buttons;
// children with another role are not collected. The widgets themselves are checked afterwards,
// since leaving one out of the tree must not hide it on screen.
TEST(AboutBoxAccessibility, ReadsEachTextOnceWithoutTheCornerButtonsAndSaysHowToClose)
{
    TForm2 box;
    box.show();
    QAccessibleInterface* iface = accessible(&box);
    EXPECT_EQ(iface->role(), QAccessible::Dialog);
    EXPECT_EQ(iface->text(QAccessible::Name), "AbouT");
    EXPECT_TRUE(iface->text(QAccessible::Description).contains("Enter"));

    QStringList labels;
    QStringList buttons;
    for (int i = 0; i < iface->childCount(); ++i) {
        QAccessibleInterface* child = iface->child(i);
        ASSERT_NE(child, nullptr);
        // Looking a child up by index and the index up by child must agree, or a reader moving
        // between siblings would lose its place.
        EXPECT_EQ(iface->indexOfChild(child), i);
        if (child->role() == QAccessible::StaticText)
            labels << child->text(QAccessible::Name);
        else if (child->role() == QAccessible::Button)
            buttons << child->text(QAccessible::Name);
    }
    // Two labels on the box draw this text, one as the other's shadow, yet it may be read only
    // once. The same holds for "Quorvane".
    EXPECT_EQ(labels.count("Havenlist"), 1);
    EXPECT_EQ(labels.count("Quorvane"), 1);
    EXPECT_TRUE(labels.contains("v.1.0"));
    // Compares the whole list, so a corner button that slipped in, even with an empty name, would
    // fail here.
    EXPECT_EQ(buttons, QStringList{"Oki Doki"});
    // indexOfChild() gives -1 for an interface that is not a child, so the shadow label and the
    // corner button are absent from this direction too.
    EXPECT_EQ(iface->indexOfChild(accessible(box.Label1)), -1);
    EXPECT_EQ(iface->indexOfChild(accessible(box.Button1)), -1);

    // The box on screen is unchanged: the shadow copies and the corner buttons are all there.
    for (QWidget* shown : {static_cast<QWidget*>(box.Label1), static_cast<QWidget*>(box.Label5),
                           static_cast<QWidget*>(box.Button1), static_cast<QWidget*>(box.Button2),
                           static_cast<QWidget*>(box.Button3), static_cast<QWidget*>(box.Button4)})
        EXPECT_TRUE(shown->isVisible());

    press(box.Panel1);
    EXPECT_FALSE(box.isVisible());
}

} // namespace
