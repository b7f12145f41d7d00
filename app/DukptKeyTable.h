// SPDX-License-Identifier: Apache-2.0
#pragma once

// The key table of the DUKPT tab: one row per key of a counter with its
// name, type, check-value method and check value, and the key itself in a
// last column that shows only while the keys are asked for.

#include <QTableWidget>
#include <string>
#include <vector>

namespace keymint {

struct DukptKeyReport;

class TDukptKeyTable : public QTableWidget {
    Q_OBJECT
public:
    enum Column : int {
        NameColumn,
        TypeColumn,
        MethodColumn,
        CheckValueColumn,
        KeyColumn,
        Columns
    };

    explicit TDukptKeyTable(QWidget* parent);

    // One row per key; the key column is filled only when withKeys.
    void Fill(const std::vector<DukptKeyReport>& keys, bool withKeys);
    // Shows the key column, or hides it and empties its cells.
    void ShowKeyColumn(bool show);
    // The key cell of the chosen row as hex text; false when no row is
    // chosen.
    bool ChosenKey(std::string& hex) const;
};

}  // namespace keymint
