/*
 * Drives the window's sort and find commands and checks the grid, the Modified flag and the
 * dialogs shown. Answers are queued in dialogs.inputs before a command is clicked, since the
 * command asks while it runs; prompts and messages alike are then read back from dialogs.shown.
 * Grid row 0 holds the headings, so entry n is row n, and cells are addressed column first, then
 * row.
 */
#include "app/support/MainWindowFixture.h"

#include "widgets/StringGrid.h"

#include <QApplication>
#include <QLineEdit>
#include <QTest>

using namespace havenlist;
using havenlist::test::Entries;
using havenlist::test::MainWindowFixture;

namespace {

class SortAndSearch : public MainWindowFixture {
protected:
    // A text of nullopt stands for a cancelled prompt, which the window treats differently from an
    // empty answer.
    void find(int column, const std::optional<QString>& text)
    {
        dialogs.inputs.push_back(text);
        if (column == kWebColumn)
            form->Adress1Click();
        else
            form->Remark1Click();
    }
};

TEST_F(SortAndSearch, SortMovesWholeEntriesAndMarksChanged)
{
    load({{"b", "r1"}, {"b", "r2"}, {"a", "r3"}});
    grid().setCurrentCell(1, 2);
    form->Web1Click();
    // The two "b" entries tie on address and come out as r2, r1, the reverse of their loaded
    // order, so this line pins the order of ties as well.
    EXPECT_EQ(entries(), (Entries{{"a", "r3"}, {"b", "r2"}, {"b", "r1"}}));
    EXPECT_EQ(grid().currentRow(), 2);
    EXPECT_EQ(grid().currentCol(), 1);
    EXPECT_TRUE(form->Modified);
    EXPECT_TRUE(indicatorIsLime());
    EXPECT_EQ(countText(), "3");
    EXPECT_EQ(grid().cell(0, 0), "Web Address");

    form->Remark2Click();
    EXPECT_EQ(entries(), (Entries{{"b", "r1"}, {"b", "r2"}, {"a", "r3"}}));
}

TEST_F(SortAndSearch, SortOfASingleEntryStillMarksChanged)
{
    // Nothing was loaded, so the grid has its one blank entry, and the flag is set although the
    // order cannot change.
    form->Remark2Click();
    EXPECT_TRUE(form->Modified);
    EXPECT_EQ(entries(), (Entries{{"", ""}}));
}

TEST_F(SortAndSearch, SortShowsTheNewTextInAnOpenEditor)
{
    load({{"b", ""}, {"a", ""}});
    form->WebGrid1->setFocus();
    QTest::keyClick(form->WebGrid1, Qt::Key_F2);
    auto* editor = qobject_cast<QLineEdit*>(QApplication::focusWidget());
    ASSERT_NE(editor, nullptr);
    form->Web1Click();
    // The editor stands on row 1, which held "b" and now holds "a". An editor still showing "b"
    // would write it over the sorted entry at Return.
    EXPECT_EQ(editor->text(), "a");
    QTest::keyClick(editor, Qt::Key_Return);
    EXPECT_EQ(entries(), (Entries{{"a", ""}, {"b", ""}}));
}

struct FindCase {
    const char* name;
    int column;
    const char* text;
    int foundRow; // -1: the not-found message
};

class Find : public SortAndSearch, public ::testing::WithParamInterface<FindCase> {};

TEST_P(Find, MovesToTheFirstMatchingEntryOrSaysSo)
{
    const FindCase& c = GetParam();
    load({{"", "xyzabc"}, {"http://abc.example", "Mixed Case"}, {"ab", " lead"}, {"z", "trail "}});
    // Starting on the last row shows that the search runs from the first entry, not from the
    // current one.
    grid().setCurrentCell(0, 4);
    find(c.column, QString::fromUtf8(c.text));
    const QString section = c.column == kWebColumn ? "Web" : "Remark";
    ASSERT_EQ(dialogs.shown.first(), "input: Searching " + section + "|Enter Searching String");
    if (c.foundRow > 0) {
        // A hit shows the prompt and nothing more; a miss adds one message and leaves the current
        // cell at column 0, row 4.
        EXPECT_EQ(dialogs.shown.size(), 1);
        EXPECT_EQ(grid().currentRow(), c.foundRow);
        EXPECT_EQ(grid().currentCol(), c.column);
    } else {
        EXPECT_EQ(dialogs.shown.last(), QString("message: ") + QString::fromUtf8(c.text) +
                                            " Not Found In \"" + section + "\" Section.");
        EXPECT_EQ(grid().currentRow(), 4);
        EXPECT_EQ(grid().currentCol(), 0);
    }
    EXPECT_FALSE(form->Modified);
}

// Where several rows match, the topmost is expected: "b" is in the addresses of rows 2 and 3 and
// gives 2, and one blank is in the remarks of rows 2, 3 and 4 and gives 2.
INSTANTIATE_TEST_SUITE_P(
    Cases, Find,
    ::testing::Values(FindCase{"at_the_very_end", kRemarkColumn, "abc", 1},
                      FindCase{"at_the_start", kWebColumn, "http", 2},
                      FindCase{"one_character", kWebColumn, "b", 2},
                      FindCase{"longer_than_the_cell", kWebColumn, "abz", -1},
                      FindCase{"case_counts", kRemarkColumn, "mixed", -1},
                      FindCase{"leading_blank_counts", kRemarkColumn, " lead", 3},
                      FindCase{"one_blank", kRemarkColumn, " ", 2},
                      FindCase{"only_the_chosen_column", kWebColumn, "xyz", -1},
                      FindCase{"text_kept_as_typed", kRemarkColumn, "  none ", -1},
                      FindCase{"already_current", kWebColumn, "z", 4}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(SortAndSearch, CancelledOrEmptySearchChangesNothing)
{
    find(kWebColumn, std::nullopt);
    EXPECT_EQ(dialogs.shown.size(), 1);
    find(kRemarkColumn, QString());
    EXPECT_EQ(dialogs.shown.last(), "message: You Forgot To Enter A Remark !");
    find(kWebColumn, QString());
    EXPECT_EQ(dialogs.shown.last(), "message: You Forgot To Enter A Web !");
    // One prompt from the cancelled search, then a prompt and a message from each of the two empty
    // ones: 1 + 2 + 2.
    EXPECT_EQ(dialogs.shown.size(), 5);
    EXPECT_EQ(grid().currentRow(), 1);
}

TEST_F(SortAndSearch, AGridWithNoEntryRowFindsNothing)
{
    load({});
    // The heading "Web Address" contains this text, so a search that included row 0 would wrongly
    // report a match.
    find(kWebColumn, QStringLiteral("Web"));
    EXPECT_EQ(dialogs.shown.last(), "message: Web Not Found In \"Web\" Section.");
}

TEST_F(SortAndSearch, AFoundMatchClosesTheOpenEditorWhichMarksChanged)
{
    load({{"one", ""}, {"two", ""}});
    form->WebGrid1->setFocus();
    QTest::keyClick(form->WebGrid1, Qt::Key_F2);
    ASSERT_TRUE(form->WebGrid1->isEditing());
    ASSERT_FALSE(form->Modified);
    find(kWebColumn, QStringLiteral("two"));
    EXPECT_EQ(grid().currentRow(), 2);
    EXPECT_FALSE(form->WebGrid1->isEditing());
    // No text was typed: closing the editor is enough to set the flag, whereas a find with no
    // editor open leaves it clear.
    EXPECT_TRUE(form->Modified);
}

} // namespace
