// SPDX-License-Identifier: Apache-2.0
#include "app/EmvObjectTree.h"

#include <QHeaderView>
#include <QTreeWidget>

#include "codecs/UTHHexUtilities.h"
#include "payment/emv/EmvBits.h"
#include "payment/emv/EmvTags.h"

namespace keymint {

// Turns parsed EMV objects into rows of a tree widget. A caller makes the tree once, with these
// headers or five of its own in the order of EmvTreeColumn, then fills it through AddEmvObjects,
// which calls itself for nested objects and passes the same context and font down. Rows are
// appended, so the caller clears the tree before filling it again. Column widths are fitted after
// filling, and once more whenever an item opens.
QStringList EmvTreeHeaders() {
    return {QStringLiteral("Tag"), QStringLiteral("Name"), QStringLiteral("Length"),
            QStringLiteral("Value"), QStringLiteral("Meaning")};
}

void FitTreeColumns(QTreeWidget& tree) {
    for (int column = 0; column < tree.columnCount(); ++column) tree.resizeColumnToContents(column);
}

QTreeWidget* MakeEmvTree(QWidget* parent, const char* name, const QStringList& headers) {
    auto* tree = new QTreeWidget(parent);
    tree->setObjectName(QLatin1String(name));
    tree->setColumnCount(static_cast<int>(headers.size()));
    tree->setHeaderLabels(headers);
    // A stretched last column would take the width of the view instead of that of its text.
    tree->header()->setStretchLastSection(false);
    tree->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    // The tree is also the context object, so the connection ends with it and the captured pointer
    // cannot outlive it.
    QObject::connect(tree, &QTreeWidget::itemExpanded, tree, [tree] { FitTreeColumns(*tree); });
    return tree;
}

void AddEmvObjects(QTreeWidgetItem* parent, const std::vector<TlvObject>& objects,
                   const EmvValueContext& context, const QFont& hex) {
    for (const TlvObject& object : objects) {
        auto* item = new QTreeWidgetItem(parent);
        item->setText(EmvTagColumn, QString::fromStdString(TagText(object.tag)));
        item->setFont(EmvTagColumn, hex);
        item->setText(EmvNameColumn, QString::fromStdString(EmvTagName(object.tag)));
        item->setText(EmvLengthColumn, QString::number(object.value.size()));
        // A constructed object shows no value or meaning of its own; its content appears as the
        // child rows.
        if (object.constructed) {
            AddEmvObjects(item, object.children, context, hex);
            item->setExpanded(true);
            continue;
        }
        item->setText(EmvValueColumn, QString::fromStdString(BytesToHex(object.value)));
        item->setFont(EmvValueColumn, hex);
        item->setText(EmvMeaningColumn,
                      QString::fromStdString(EmvMeaning(object.tag, object.value, context)));
        // A format 1 answer taken apart has its elements as its children.
        if (!object.children.empty()) {
            AddEmvObjects(item, object.children, context, hex);
            item->setExpanded(true);
        }
        std::vector<EmvBitLine> lines;
        std::string problem;
        // Any result but Explained leaves the row without bit lines, and the problem text is not
        // shown. Bit rows that are added start folded, since nothing here expands the item for
        // them.
        if (ExplainEmvValue(object.tag, object.value, lines, problem) != EmvExplain::Explained)
            continue;
        for (const EmvBitLine& line : lines) {
            auto* bit = new QTreeWidgetItem(item);
            bit->setText(EmvNameColumn, QString::fromStdString(line.place));
            bit->setText(EmvMeaningColumn, QString::fromStdString(line.text));
        }
    }
}

}  // namespace keymint
