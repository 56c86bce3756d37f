#pragma once

#include "widgets/StringGrid.h"

#include <QApplication>
#include <QTest>
#include <QVBoxLayout>
#include <QWidget>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace havenlist::test {

// One edit notification, with what the cell held when it arrived.
struct EditNote {
    int col;
    int row;
    QString value;
    std::string cellThen;
};

// A shown, active window holding a StringGrid with the focus, recording its edit notifications.
class StringGridWindow : public ::testing::Test {
public:
    void SetUp() override
    {
        auto* layout = new QVBoxLayout(&window);
        view = new StringGrid(&window);
        layout->addWidget(view);
        window.resize(700, 300);
        window.show();
        window.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
        view->setFocus();
        // Hiding the window at the end closes an open editor, which still notifies.
        QObject::connect(
            view, &StringGrid::setEditText, view,
            [this, grid = view](int col, int row, const QString& value) {
                notes.push_back({col, row, value, std::string(grid->grid().cell(col, row))});
            });
    }

    MemoryGrid& grid() { return view->grid(); }
    // The open editor; closed ones linger hidden until deleted.
    QLineEdit* editor() const
    {
        for (QLineEdit* line : view->findChildren<QLineEdit*>())
            if (line->isVisible())
                return line;
        return nullptr;
    }
    QModelIndex indexOf(int col, int gridRow) const
    {
        return view->model()->index(gridRow - view->grid().fixedRows(), col);
    }
    void click(int col, int gridRow)
    {
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {},
                          view->visualRect(indexOf(col, gridRow)).center());
    }
    // Rows 1..texts.size() get web cells "texts[i]" and remark cells "texts[i]!".
    void fill(const std::vector<std::string>& texts)
    {
        grid().setRowCount(static_cast<int>(texts.size()) + 1);
        for (std::size_t i = 0; i < texts.size(); ++i) {
            grid().setCell(0, static_cast<int>(i) + 1, texts[i]);
            grid().setCell(1, static_cast<int>(i) + 1, texts[i] + "!");
        }
    }

    std::vector<EditNote> notes; // outlives the window
    QWidget window;
    StringGrid* view = nullptr;
};

} // namespace havenlist::test
