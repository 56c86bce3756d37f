#pragma once

#include "collection/Grid.h"

#include <array>
#include <string>
#include <utility>
#include <vector>

namespace havenlist::literal {

// The column sort step by step, as plain as it can be written: the yardstick the fast sort is
// held to, in tests and in the benchmark. Nothing here is clever on purpose.

using Row = std::array<std::string, 2>;

inline bool exchangeRule(const std::string& upper, const std::string& lower)
{
    const std::size_t m = upper.size() < lower.size() ? upper.size() : lower.size();
    if (m == 0)
        return !upper.empty() && lower.empty();
    for (std::size_t i = 0; i < m; ++i) {
        const auto u = static_cast<unsigned char>(upper[i]);
        const auto l = static_cast<unsigned char>(lower[i]);
        if (u != l)
            return u > l;
    }
    return false;
}

// Rows 0.. of `rows` hold the entries; `rows[k]` is grid row k+1.
inline void sortRows(std::vector<Row>& rows, int column)
{
    const int n = static_cast<int>(rows.size()) + 1;
    if (n - 2 <= 0)
        return;
    for (int b = 1; b <= n - 2; ++b) {
        std::string comparison = rows[b - 1][column];
        for (int d = b + 1; d <= n - 1; ++d) {
            const std::string lower = rows[d - 1][column];
            if (exchangeRule(comparison, lower)) {
                comparison = lower;
                for (int col = 0; col < 2; ++col) {
                    const std::string first = rows[b - 1][col];
                    const std::string second = rows[d - 1][col];
                    rows[b - 1][col] = second;
                    rows[d - 1][col] = first;
                }
            }
        }
    }
}

// The same steps without a copy: the comparison text is read in place from the upper row, which
// it always equals, and a row exchange swaps the cells' strings. The strongest literal baseline.
inline void sortRowsInPlace(std::vector<Row>& rows, int column)
{
    const int n = static_cast<int>(rows.size()) + 1;
    if (n - 2 <= 0)
        return;
    for (int b = 1; b <= n - 2; ++b) {
        for (int d = b + 1; d <= n - 1; ++d) {
            if (exchangeRule(rows[b - 1][column], rows[d - 1][column]))
                std::swap(rows[b - 1], rows[d - 1]);
        }
    }
}

// The same through the grid's cell operations, four reads and four writes per row exchange.
inline void sortRows(Grid& grid, int column)
{
    const int n = grid.rowCount();
    if (n - 2 <= 0)
        return;
    for (int b = 1; b <= n - 2; ++b) {
        std::string comparison(grid.cell(column, b));
        for (int d = b + 1; d <= n - 1; ++d) {
            const std::string lower(grid.cell(column, d));
            if (exchangeRule(comparison, lower)) {
                comparison = lower;
                for (int col = 0; col < 2; ++col) {
                    const std::string first(grid.cell(col, b));
                    const std::string second(grid.cell(col, d));
                    grid.setCell(col, b, second);
                    grid.setCell(col, d, first);
                }
            }
        }
    }
}

} // namespace havenlist::literal
