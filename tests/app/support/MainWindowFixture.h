#pragma once

#include "app/Havenlist01.h"
#include "support/ScriptedDialogs.h"

#include <gtest/gtest.h>

#include <QStringList>

#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace havenlist {
class CellTable;
class MemoryGrid;
} // namespace havenlist

namespace havenlist::test {

using Entries = std::vector<std::pair<std::string, std::string>>;

// The entries of a collection file as Open reads them.
Entries entriesOf(const QString& file);

// A shown, active main window fresh from start-up, with every modal box answered by script.
class MainWindowFixture : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // Puts the entries in as an opened file would, leaving the collection saved.
    void load(const Entries& entries);
    void loadTable(CellTable&& table);
    Entries entries() const;
    // The main window's collection grid.
    MemoryGrid& grid();
    QString countText() const;
    bool indicatorIsLime() const;

    ScriptedDialogs dialogs;
    std::unique_ptr<TForm1> form;
};

} // namespace havenlist::test
