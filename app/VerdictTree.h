// SPDX-License-Identifier: Apache-2.0
#pragma once

// Verdicts as the workbench shows them: a row a step or check, its name led
// by a tick, a cross or a dash, its verdict in the core's word and its
// reason, with what it found in the rows beneath. The offline
// authentication tab shows the chain's steps so; the transaction tab its
// checks, the chain's steps among them.

#include <QString>
#include <string>

#include "payment/emv/Oda.h"

class QFont;
class QTreeWidget;
class QTreeWidgetItem;

namespace keymint {

enum VerdictColumn : int {
    VerdictNameColumn,
    VerdictValueColumn,
    VerdictMeaningColumn,
    VerdictColumns
};

// "✓ ", "✗ " or "– ".
QString VerdictMark(OdaVerdict verdict);

// A row under parent: the name led by the verdict's mark, the verdict's
// word, the reason.
QTreeWidgetItem* AddVerdictRow(QTreeWidgetItem* parent, OdaVerdict verdict, const QString& name,
                               const std::string& why);
// A row of what a step or check found: name, value (spaced hex of more than
// 16 bytes on as many lines as it needs, in the font hex) and meaning.
QTreeWidgetItem* AddFoundRow(QTreeWidgetItem* parent, const std::string& name,
                             const std::string& value, const std::string& meaning,
                             const QFont& hex);
// Each step of the chain with the fields it recovered beneath it.
void AddOdaSteps(QTreeWidgetItem* parent, const OdaReport& report, const QFont& hex);

// Every column as wide as the widest line of its texts in the rows shown
// (the top level and the children of open rows): the view measures only
// the rows it lays out.
void FitVerdictColumns(QTreeWidget& tree);

}  // namespace keymint
