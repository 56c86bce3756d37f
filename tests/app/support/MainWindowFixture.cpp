/*
 * Gives each test its own main window, active before the test body runs, and fills or reads its
 * grid directly instead of through a file. Row 0 of the grid is left out when entries are read
 * back, while a loaded table's rows count from 0.
 */
#include "app/support/MainWindowFixture.h"

#include "collection/CellTable.h"
#include "collection/CollectionReader.h"
#include "widgets/Panel.h"
#include "widgets/StringGrid.h"

#include <QTest>

namespace havenlist::test {

Entries entriesOf(const QString& file)
{
    CollectionReader reader(file.toStdString());
    // ASSERT_TRUE needs a void function, so a mismatch is only recorded as a failure and loading
    // still goes on.
    EXPECT_TRUE(reader.signatureMatches());
    LoadedCollection loaded = reader.load();
    Entries entries;
    for (int r = 0; r < loaded.entries.rowCount(); ++r)
        entries.emplace_back(loaded.entries.cell(0, r), loaded.entries.cell(1, r));
    return entries;
}

void MainWindowFixture::SetUp()
{
    form = std::make_unique<TForm1>();
    form->show();
    form->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(form.get()));
}

void MainWindowFixture::TearDown()
{
    form->Modified = false; // closing must not ask
    form.reset();
}

void MainWindowFixture::load(const Entries& entries)
{
    CellTable table;
    for (const auto& [web, remark] : entries)
        table.appendRow(web, remark);
    loadTable(std::move(table));
}

void MainWindowFixture::loadTable(CellTable&& table)
{
    // The count is taken before the table is moved from; the caption below reuses it.
    form->WebCount = table.rowCount();
    form->WebGrid1->grid().replaceEntryRows(std::move(table));
    form->Panel5->setCaption(QString::number(form->WebCount));
    form->Modified = false;
}

Entries MainWindowFixture::entries() const
{
    const Grid& grid = form->WebGrid1->grid();
    Entries result;
    // With rowCount() at 3, rows 1 and 2 are returned; with row 0 alone the result is empty.
    for (int row = 1; row < grid.rowCount(); ++row)
        result.emplace_back(std::string(grid.cell(0, row)), std::string(grid.cell(1, row)));
    return result;
}

MemoryGrid& MainWindowFixture::grid()
{
    return form->WebGrid1->grid();
}

QString MainWindowFixture::countText() const
{
    return form->Panel5->caption();
}

bool MainWindowFixture::indicatorIsLime() const
{
    return form->Panel5->color() == QColor(0, 255, 0);
}

} // namespace havenlist::test
