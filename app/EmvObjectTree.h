// SPDX-License-Identifier: Apache-2.0
#pragma once

// EMV objects as the workbench shows them: a tree of tag, name, length,
// value and meaning, each constructed object open on its children and each
// bit-coded value opening into its bits, in words. The EMV data tab shows
// pasted objects so; the transaction tab each exchange's answer.

#include <QStringList>
#include <vector>

#include "payment/emv/EmvValues.h"
#include "payment/emv/Tlv.h"

class QFont;
class QTreeWidget;
class QTreeWidgetItem;
class QWidget;

namespace keymint {

enum EmvTreeColumn : int {
    EmvTagColumn,
    EmvNameColumn,
    EmvLengthColumn,
    EmvValueColumn,
    EmvMeaningColumn,
    EmvTreeColumns
};

// "Tag", "Name", "Length", "Value", "Meaning".
QStringList EmvTreeHeaders();

// A tree whose every column is as wide as its widest text (FitTreeColumns,
// again as an item opens): nothing is cut, and a wide tree scrolls sideways.
QTreeWidget* MakeEmvTree(QWidget* parent, const char* name, const QStringList& headers);
void FitTreeColumns(QTreeWidget& tree);

// The objects under parent, values and tags in the fixed-pitch font hex; a
// primitive object with children (a format 1 answer taken apart into its
// elements) shows both its value and them.
void AddEmvObjects(QTreeWidgetItem* parent, const std::vector<TlvObject>& objects,
                   const EmvValueContext& context, const QFont& hex);

}  // namespace keymint
