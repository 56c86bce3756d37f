// A collection file with no entry (a count of 0) leaves the title row as the grid's only row,
// an ordinary one. Whatever the user does from there, every entry row the grid shows is one that
// Save writes and Print lists, and the title row takes no edits.
#include "app/support/MainWindowFixture.h"

#include "collection/CollectionReader.h"
#include "collection/Listing.h"
#include "widgets/StringGrid.h"

#include <QApplication>
#include <QFile>
#include <QHeaderView>
#include <QTemporaryDir>
#include <QTest>

using namespace havenlist;
using havenlist::test::Entries;
using havenlist::test::MainWindowFixture;

namespace {

const QByteArray kNoEntry = "Havenlist v.1.0\r\n0\r\n";
const QByteArray kThreeEntries = "Havenlist v.1.0\r\n3\r\na\r\n1\r\nb\r\n2\r\nc\r\n3\r\n";

class EmptyCollection : public MainWindowFixture {
protected:
    void SetUp() override
    {
        MainWindowFixture::SetUp();
        open("empty.hvl", kNoEntry);
        ASSERT_EQ(grid().rowCount(), 1);
        ASSERT_EQ(grid().fixedRows(), 0);
        ASSERT_EQ(countText(), "0");
        form->WebGrid1->setFocus();
    }

    void open(const QString& name, const QByteArray& bytes)
    {
        QFile file(dir.filePath(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        file.close();
        dialogs.openFiles.push_back(file.fileName());
        form->Open1Click();
    }

    void key(Qt::Key key, Qt::KeyboardModifiers modifiers = {})
    {
        QTest::keyClick(QApplication::focusWidget(), key, modifiers);
    }

    // Each character to whichever widget has the focus, the editor once the first opened it.
    void type(const char* text)
    {
        for (const char* c = text; *c; ++c)
            QTest::keyClick(QApplication::focusWidget(), *c);
    }

    // The rows the grid shows below its title, as text, and whether each takes edits.
    Entries shownRows(std::vector<bool>* editable = nullptr) const
    {
        const QAbstractItemModel* model = form->WebGrid1->model();
        Entries rows;
        for (int row = 0; row < model->rowCount(); ++row) {
            rows.emplace_back(model->index(row, 0).data().toString().toStdString(),
                              model->index(row, 1).data().toString().toStdString());
            if (editable)
                editable->push_back(model->flags(model->index(row, 0)) & Qt::ItemIsEditable);
        }
        return rows;
    }

    // Saves, and checks that the file read back and the printed listing hold exactly the entry
    // rows shown (those that take edits), in their order.
    void expectShownRowsSavedAndPrinted()
    {
        std::vector<bool> editable;
        const Entries rows = shownRows(&editable);
        Entries shown;
        for (std::size_t row = 0; row < rows.size(); ++row) {
            if (editable[row])
                shown.push_back(rows[row]);
        }
        EXPECT_EQ(form->WebCount, static_cast<int>(shown.size()));
        EXPECT_EQ(countText(), QString::number(shown.size()));
        form->Save1Click();
        ASSERT_FALSE(form->Modified);

        CollectionReader reader(form->CurFileName().toStdString());
        ASSERT_TRUE(reader.signatureMatches());
        const LoadedCollection saved = reader.load();
        Entries written;
        for (int row = 0; row < saved.entries.rowCount(); ++row)
            written.emplace_back(std::string(saved.entries.cell(0, row)),
                                 std::string(saved.entries.cell(1, row)));
        EXPECT_EQ(written, shown);

        std::vector<std::string> printed;
        writeListing(grid(), form->WebCount, 1,
                     [&](std::string_view line) { printed.emplace_back(line); });
        std::vector<std::string> expected = {std::string(kListingHeader), " ", " "};
        for (const auto& [web, remark] : shown)
            expected.push_back(web + " // " + remark);
        EXPECT_EQ(printed, expected);
    }

    QTemporaryDir dir;
};

TEST_F(EmptyCollection, TheTitleRowTakesNoEdits)
{
    std::vector<bool> editable;
    EXPECT_EQ(shownRows(&editable), (Entries{{"Web Address", "Remark"}}));
    EXPECT_EQ(editable, std::vector<bool>{false});
    ASSERT_EQ(grid().currentRow(), 0);
    const QPoint cell = form->WebGrid1->visualRect(form->WebGrid1->currentIndex()).center();
    QTest::mouseClick(form->WebGrid1->viewport(), Qt::LeftButton, {}, cell);
    for (Qt::Key opener : {Qt::Key_F2, Qt::Key_Return, Qt::Key_Backspace, Qt::Key_X})
        key(opener);
    EXPECT_FALSE(form->WebGrid1->isEditing());
    EXPECT_EQ(grid().cell(0, 0), "Web Address");
    EXPECT_FALSE(form->Modified);
}

TEST_F(EmptyCollection, DeleteLeavesTheCountAtZero)
{
    key(Qt::Key_D, Qt::ControlModifier);
    EXPECT_EQ(form->WebCount, 0);
    EXPECT_EQ(countText(), "0");
    EXPECT_EQ(grid().rowCount(), 1);
    EXPECT_EQ(grid().cell(0, 0), "Web Address");
    EXPECT_EQ(grid().cell(1, 0), "Remark");
    EXPECT_TRUE(form->Modified);
    EXPECT_EQ(shownRows(), (Entries{{"Web Address", "Remark"}}));
    expectShownRowsSavedAndPrinted();
}

// Delete, Add Web, an address typed into the new row, Save: the address is in the file.
TEST_F(EmptyCollection, AnAddressTypedAfterDeleteAndAddIsSaved)
{
    key(Qt::Key_D, Qt::ControlModifier);
    key(Qt::Key_A, Qt::ControlModifier);
    EXPECT_EQ(form->WebCount, 1);
    EXPECT_EQ(grid().fixedRows(), 1);
    EXPECT_TRUE(form->WebGrid1->horizontalHeader()->isVisible());
    key(Qt::Key_Down);
    type("http://kept.example");
    key(Qt::Key_Return);
    EXPECT_EQ(shownRows(), (Entries{{"http://kept.example", ""}}));
    expectShownRowsSavedAndPrinted();

    dialogs.openFiles.push_back(form->CurFileName());
    form->Open1Click();
    EXPECT_EQ(entries(), (Entries{{"http://kept.example", ""}}));
}

TEST_F(EmptyCollection, NewAndOpenFixTheTitleRowAgain)
{
    form->New1Click();
    EXPECT_EQ(grid().fixedRows(), 1);
    EXPECT_EQ(grid().currentRow(), 1);
    EXPECT_EQ(shownRows(), (Entries{{"", ""}}));

    open("empty.hvl", kNoEntry);
    ASSERT_EQ(grid().fixedRows(), 0);
    open("three.hvl", kThreeEntries);
    EXPECT_EQ(grid().fixedRows(), 1);
    EXPECT_EQ(shownRows(), (Entries{{"a", "1"}, {"b", "2"}, {"c", "3"}}));
}

// Ctrl+Home, then Delete, in a collection opened after an empty one: the first entry goes, and
// the rows shown are the rows saved.
TEST_F(EmptyCollection, DeleteAtTheTopOfALaterCollectionKeepsEveryShownRow)
{
    open("three.hvl", kThreeEntries);
    key(Qt::Key_End, Qt::ControlModifier);
    key(Qt::Key_Home, Qt::ControlModifier);
    EXPECT_EQ(grid().currentRow(), 1);
    key(Qt::Key_D, Qt::ControlModifier);
    EXPECT_EQ(shownRows(), (Entries{{"b", "2"}, {"c", "3"}}));
    expectShownRowsSavedAndPrinted();
}

} // namespace
