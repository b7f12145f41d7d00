// SPDX-License-Identifier: Apache-2.0
#include "app/DukptKeyTable.h"

#include <QHeaderView>

#include "app/FieldLook.h"
#include "codecs/UTHHexUtilities.h"
#include "payment/dukpt/Dukpt.h"

namespace keymint {

// Shows key reports as read-only rows and controls when key text is in the cells. The key column
// starts hidden. Fill writes the rows but leaves that column's visibility alone, so showing keys
// takes both Fill with withKeys and ShowKeyColumn(true). ChosenKey reads the cell, not the report.
TDukptKeyTable::TDukptKeyTable(QWidget* parent) : QTableWidget(0, Columns, parent) {
    setObjectName(QStringLiteral("DukptKeyTable"));
    setHorizontalHeaderLabels({QStringLiteral("Key"), QStringLiteral("Type"),
                               QStringLiteral("KCV method"), QStringLiteral("KCV"),
                               QStringLiteral("Value")});
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::SingleSelection);
    verticalHeader()->hide();
    horizontalHeader()->setStretchLastSection(true);
    setWordWrap(true);
    setTextElideMode(Qt::ElideNone);
    setColumnHidden(KeyColumn, true);
    // Every key of AES DUKPT in sight: ten rows and the header.
    const int rowHeight = fontMetrics().height() + 8;
    verticalHeader()->setDefaultSectionSize(rowHeight);
    // With a font height of 16, a row is 24 and the minimum height 24 * 11 + 4 = 268.
    setMinimumHeight(rowHeight * 11 + 4);
}

void TDukptKeyTable::Fill(const std::vector<DukptKeyReport>& keys, bool withKeys) {
    const QFont hex = FixedPitchFont(font());
    setRowCount(static_cast<int>(keys.size()));
    for (int row = 0; row < rowCount(); ++row) {
        const DukptKeyReport& report = keys[static_cast<std::size_t>(row)];
        const auto cell = [&](Column column, const std::string& text, bool fixed) {
            auto* item = new QTableWidgetItem(QString::fromStdString(text));
            if (fixed) item->setFont(hex);
            setItem(row, column, item);
        };
        cell(NameColumn, report.name, false);
        cell(TypeColumn, DukptKeyTypeCaption(report.type), false);
        cell(MethodColumn, KcvMethodName(report.method), false);
        cell(CheckValueColumn, BytesToHex(report.checkValue), true);
        // Without keys the cell still gets an item with empty text, which replaces any key left
        // there by an earlier Fill.
        cell(KeyColumn, withKeys ? BytesToHex(report.key) : "", true);
    }
    // Every column as wide as its content but the key's, which takes the
    // rest and wraps a long key over two lines rather than cut it.
    for (int column = 0; column < KeyColumn; ++column) resizeColumnToContents(column);
    // Must follow the column widths, since the height of a wrapped key depends on them.
    resizeRowsToContents();
}

void TDukptKeyTable::ShowKeyColumn(bool show) {
    // Showing the column doesn't bring back text that hiding it emptied; that takes another Fill
    // with withKeys.
    setColumnHidden(KeyColumn, !show);
    if (show) return;
    for (int row = 0; row < rowCount(); ++row) {
        if (QTableWidgetItem* cell = item(row, KeyColumn)) cell->setText(QString());
    }
    // No row stands chosen while its key is not there.
    clearSelection();
    // Rows that had grown for wrapped keys shrink again.
    resizeRowsToContents();
}

bool TDukptKeyTable::ChosenKey(std::string& hex) const {
    const QList<QTableWidgetItem*> chosen = selectedItems();
    const QTableWidgetItem* cell =
        chosen.isEmpty() ? nullptr : item(chosen.front()->row(), KeyColumn);
    // A chosen row whose key cell is blank still returns true, with hex empty.
    if (cell == nullptr) return false;
    hex = cell->text().toStdString();
    return true;
}

}  // namespace keymint
