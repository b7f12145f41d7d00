// SPDX-License-Identifier: Apache-2.0
#include "app/VerdictTree.h"

#include <QStyle>
#include <QTreeWidget>
#include <algorithm>

namespace keymint {
namespace {

// Fills trees of verdicts and findings and fits their columns. AddOdaSteps puts a verdict row for
// each step and a found row for each of its fields beneath; AddFoundRow breaks long hex, so a cell
// may hold several lines. FitVerdictColumns measures those lines through WidestLine and has to be
// called again once rows have been added, opened or closed.
bool IsSpacedHex(const std::string& value) {
    return !value.empty() && value.find_first_not_of("0123456789ABCDEF ") == std::string::npos;
}

// Spaced hex of more than 16 bytes goes on as many lines as it needs, so
// that no column grows past the window.
QString Wrapped(const std::string& value) {
    // Three characters a byte, two digits and a blank, make 48 a line. Sixteen bytes take 47
    // characters and stay whole; seventeen take 50 and are broken.
    constexpr std::size_t kLine = 16 * 3;
    if (value.size() <= kLine || !IsSpacedHex(value)) return QString::fromStdString(value);
    std::string text;
    // Each line takes 47 characters and skips the blank that would end it. Twenty bytes, 59
    // characters, give a line of 47 and, from position 48, one of 11.
    for (std::size_t at = 0; at < value.size(); at += kLine)
        text += (at == 0 ? "" : "\n") + value.substr(at, kLine - 1);
    return QString::fromStdString(text);
}

// The widest line of the column among item's children and the children of
// those that are open, each indented by its depth.
int WidestLine(const QTreeWidget& tree, const QTreeWidgetItem& item, int column, int depth) {
    int widest = 0;
    for (int i = 0; i < item.childCount(); ++i) {
        const QTreeWidgetItem* child = item.child(i);
        // Only the name column is indented by the tree. Top rows have depth 1, so with an
        // indentation of 20 a row beneath one starts at 40.
        const int indent = column == VerdictNameColumn ? tree.indentation() * depth : 0;
        // A cell without a font of its own would report a default font, not the tree's, so the
        // tree's is measured instead.
        const QFontMetrics metrics(child->data(column, Qt::FontRole).isValid() ? child->font(column)
                                                                               : tree.font());
        for (const QString& line : child->text(column).split(QLatin1Char('\n')))
            widest = std::max(widest, indent + metrics.horizontalAdvance(line));
        if (child->isExpanded())
            widest = std::max(widest, WidestLine(tree, *child, column, depth + 1));
    }
    return widest;
}

}  // namespace

QString VerdictMark(OdaVerdict verdict) {
    switch (verdict) {
        case OdaVerdict::Passed:
            return QStringLiteral("\u2713 ");
        case OdaVerdict::Failed:
            return QStringLiteral("\u2717 ");
        case OdaVerdict::NotRun:
            return QStringLiteral("\u2013 ");
    }
    return {};
}

QTreeWidgetItem* AddVerdictRow(QTreeWidgetItem* parent, OdaVerdict verdict, const QString& name,
                               const std::string& why) {
    auto* item = new QTreeWidgetItem(parent);
    item->setText(VerdictNameColumn, VerdictMark(verdict) + name);
    item->setText(VerdictValueColumn, QString::fromLatin1(OdaVerdictName(verdict)));
    item->setText(VerdictMeaningColumn, QString::fromStdString(why));
    return item;
}

QTreeWidgetItem* AddFoundRow(QTreeWidgetItem* parent, const std::string& name,
                             const std::string& value, const std::string& meaning,
                             const QFont& hex) {
    auto* item = new QTreeWidgetItem(parent);
    item->setText(VerdictNameColumn, QString::fromStdString(name));
    item->setText(VerdictValueColumn, Wrapped(value));
    // The test is made on the value before wrapping, as a line break is not among the characters
    // it accepts.
    if (IsSpacedHex(value)) item->setFont(VerdictValueColumn, hex);
    item->setText(VerdictMeaningColumn, QString::fromStdString(meaning));
    return item;
}

void AddOdaSteps(QTreeWidgetItem* parent, const OdaReport& report, const QFont& hex) {
    for (const OdaStep& step : report.steps) {
        QTreeWidgetItem* item = AddVerdictRow(
            parent, step.verdict, QString::fromLatin1(OdaStepName(step.id)), step.problem);
        for (const OdaField& field : step.fields)
            AddFoundRow(item, field.name, field.value, field.meaning, hex);
    }
}

void FitVerdictColumns(QTreeWidget& tree) {
    for (int column = 0; column < tree.columnCount(); ++column) {
        const int widest = WidestLine(tree, *tree.invisibleRootItem(), column, 1);
        // The view's own measure is taken first and serves as the lower limit; the width found
        // here can only widen the column.
        tree.resizeColumnToContents(column);
        // Room for the cell's margins on either side.
        const int margins = 2 * tree.style()->pixelMetric(QStyle::PM_FocusFrameHMargin) + 8;
        tree.setColumnWidth(column, std::max(tree.columnWidth(column), widest + margins));
    }
}

}  // namespace keymint
