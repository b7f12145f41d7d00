// SPDX-License-Identifier: Apache-2.0
#include "app/EmvDataTab.h"

#include <QCheckBox>
#include <QLabel>
#include <QTreeWidget>

#include "app/EmvObjectTree.h"
#include "app/FieldLook.h"
#include "app/StatusText.h"
#include "app/StrictField.h"
#include "codecs/PastedText.h"
#include "codecs/TextReading.h"
#include "codecs/UTHHexUtilities.h"
#include "payment/emv/Dol.h"
#include "payment/emv/EmvTags.h"
#include "payment/emv/EmvValues.h"

namespace keymint {
namespace {

// The first data object list among the objects, depth first: the one the
// DOL box takes from them.
const TlvObject* FirstDol(const std::vector<TlvObject>& objects) {
    // An object is tested before its children, and its children before its next sibling. With a
    // template 70 holding 8C and 8D, followed by a 9F38, the walk enters 70 and returns 8C without
    // reaching 9F38. The result points into the given vector, so it is good only until that vector
    // is changed.
    for (const TlvObject& object : objects) {
        if (IsDolTag(object.tag)) return &object;
        if (const TlvObject* found = FirstDol(object.children)) return found;
    }
    return nullptr;
}

QString Text(const std::string& text) { return QString::fromStdString(text); }

}  // namespace

// The checkboxes, trees and source label are made first; the body then adds the fields and rows.
// The signals are connected last, so neither slot can run while Input, Dol or DolData is still
// unset.
TEmvDataTab::TEmvDataTab(const TMainWindowLink& link, QWidget* parent)
    : TWorkbenchTab(link, parent),
      Base64(new QCheckBox(QStringLiteral("Base64"), this)),
      Lenient(new QCheckBox(QStringLiteral("Lenient"), this)),
      Tree(MakeEmvTree(this, "EmvDataTree", EmvTreeHeaders())),
      DolSource(new QLabel(this)),
      DolTable(MakeEmvTree(this, "EmvDataDolTable",
                           {QStringLiteral("Tag"), QStringLiteral("Name"), QStringLiteral("Length"),
                            QStringLiteral("Value"), QStringLiteral("Rule")})) {
    Input = AddMemo("EmvDataInput", QStringLiteral("EMV data"), TFieldReading::Text);
    Input->setFont(FixedPitchFont(font()));
    Input->setFixedHeight(fontMetrics().height() * 4);
    Input->setToolTip(QStringLiteral("BER-TLV objects as hex, or as Base64"));
    Base64->setObjectName(QStringLiteral("EmvDataBase64"));
    Base64->setToolTip(QStringLiteral("The pasted text is Base64, as ep2 traces carry it"));
    Lenient->setObjectName(QStringLiteral("EmvDataLenient"));
    Lenient->setToolTip(
        QStringLiteral("Read hex as the main window does, and take a length byte above 84 as "
                       "the length itself (91 for 145), as some cards send it"));
    AddRow(QString(), Row(this, {{Base64, 0}, {Lenient, 0}, {new QWidget(this), 1}}));
    // An estimated row height, the font height plus 6 pixels of padding: a 16 pixel font gives 22,
    // so at least 308 pixels for the object tree and 132 for the DOL table.
    const int rowHeight = fontMetrics().height() + 6;
    Tree->setMinimumHeight(rowHeight * 14);
    AddRow(QStringLiteral("Objects"), Tree);

    Dol = AddField("EmvDataDol", QStringLiteral("DOL (hex)"), TFieldReading::Hex);
    Dol->setFont(FixedPitchFont(font()));
    DolSource->setObjectName(QStringLiteral("EmvDataDolSource"));
    DolSource->setTextInteractionFlags(Qt::TextSelectableByMouse);
    DolSource->setWordWrap(true);
    AddRow(QString(), DolSource);
    DolTable->setRootIsDecorated(false);
    DolTable->setMinimumHeight(rowHeight * 6);
    AddRow(QStringLiteral("DOL entries"), DolTable);
    DolData = AddResult("EmvDataDolData", QStringLiteral("DOL data"), TResultKind::Long);

    connect(Input, &QPlainTextEdit::textChanged, this, &TEmvDataTab::Inspect);
    connect(Base64, &QCheckBox::toggled, this, &TEmvDataTab::Inspect);
    connect(Lenient, &QCheckBox::toggled, this, &TEmvDataTab::Inspect);
    connect(Dol, &QLineEdit::textChanged, this, &TEmvDataTab::BuildDol);
    // No signal has fired yet, so this first run puts up the prompts for the empty fields.
    Inspect();
}

// Reads the whole input again at each change of the text or of a checkbox. Whatever the outcome,
// it goes on to the DOL box, so that the lower half of the tab matches the objects now held.
void TEmvDataTab::Inspect() {
    // Emptied before anything can fail: after unreadable text no earlier object is left for the
    // tree, the DOL search or BuildDol.
    FObjects.clear();
    Tree->clear();
    PastedTrim trim;
    const std::string text = TrimPasted(Input->Text(), false, trim);
    // Ends each message about non-empty text with what trimming took away, or with nothing if it
    // took nothing.
    const std::string taken = trim.blanks || trim.lineBreaks ? "; " + DescribeTrim(trim) : "";
    const TextReading reading = Lenient->isChecked() ? TextReading::Lenient : TextReading::Strict;
    std::string bytes;
    std::string problem;
    const bool read = Base64->isChecked() ? ReadBase64Text(text, reading, bytes, problem)
                                          : ReadHexText(text, reading, bytes, problem);
    // Tested ahead of the read result, so an empty field shows the prompt whatever the reader made
    // of it.
    if (text.empty()) {
        ShowMessage("Paste BER-TLV objects as hex or Base64");
    } else if (!read) {
        ShowMessage("EMV data: " + problem + taken);
    } else {
        TlvReport report;
        const TlvReadOptions options{.lenient = Lenient->isChecked()};
        std::string words;
        if (ReadTlv(bytes, options, FObjects, report) != TlvFault::None) {
            words = TlvFaultText(report) + "; the objects before it are shown";
        } else {
            // Counts top-level objects only: one template with three elements inside reads as "1
            // object in".
            words = std::to_string(FObjects.size()) +
                    (FObjects.size() == 1 ? " object in " : " objects in ") +
                    ByteCount(bytes.size());
        }
        if (!report.fillers.empty()) words += "; " + TlvFillerText(report.fillers);
        ShowMessage(words + taken);
        // The context is drawn from the full set of objects, so that the meaning of one can depend
        // on another wherever it stands in the tree.
        AddEmvObjects(Tree->invisibleRootItem(), FObjects, ContextOf(FObjects),
                      FixedPitchFont(font()));
        FitTreeColumns(*Tree);
    }
    const TlvObject* dol = FirstDol(FObjects);
    const std::string dolText = dol ? BytesToHex(dol->value) : "";
    // The box follows the objects only while it is empty or still holds the text last put there.
    // If 9F0206 was taken from a paste, the next paste replaces or empties it; once edited to
    // 9F0306 it stays through later pastes until cleared.
    if (Dol->Text().empty() || Dol->Text() == FDolTaken) {
        // Stored before SetText, because the textChanged it sets off runs BuildDol at once, and
        // BuildDol compares the box with FDolTaken to say where the DOL came from.
        FDolTaken = dolText;
        if (Dol->Text() != dolText) return Dol->SetText(dolText);  // builds through textChanged
    }
    // The DOL text did not change here, so no signal comes; the objects may have, and the data
    // must be built from their new values.
    BuildDol();
}

// Works from the DOL box and the objects left by the last Inspect. Both outputs are cleared first,
// so each early return leaves them empty with the reason in DolSource.
void TEmvDataTab::BuildDol() {
    DolTable->clear();
    DolData->Clear();
    std::string dol;
    std::string problem;
    if (!Dol->Read(dol, problem)) return DolSource->setText(Text("DOL: " + problem));
    if (dol.empty()) {
        return DolSource->setText(
            QStringLiteral("Type a DOL, or paste objects that hold one (9F38, 8C, 8D, 9F49, 97)"));
    }
    std::vector<DolEntry> entries;
    TlvReport report;
    if (ReadDol(dol, entries, report) != TlvFault::None)
        return DolSource->setText(Text("DOL: " + TlvFaultText(report)));
    std::vector<DolPiece> pieces;
    // The DOL 9F02065F2A02 has two entries, asking for 6 bytes of 9F02 and 2 bytes of 5F2A.
    const std::string data = BuildDolData(entries, FObjects, pieces);
    const QFont hex = FixedPitchFont(font());
    for (const DolPiece& piece : pieces) {
        auto* item = new QTreeWidgetItem(DolTable);
        item->setText(EmvTagColumn, Text(TagText(piece.entry.tag)));
        item->setFont(EmvTagColumn, hex);
        item->setText(EmvNameColumn, Text(EmvTagName(piece.entry.tag)));
        // The length the DOL asks for, which can differ from that of the object found.
        item->setText(EmvLengthColumn, QString::number(piece.entry.length));
        item->setText(EmvValueColumn, Text(BytesToHex(piece.value)));
        item->setFont(EmvValueColumn, hex);
        // This table has the same column order as the object tree, with the rule in place of the
        // meaning.
        item->setText(EmvMeaningColumn, Text(DolRuleText(piece)));
    }
    FitTreeColumns(*DolTable);
    DolData->SetText(BytesToHex(data));
    const TlvObject* taken = FirstDol(FObjects);
    // The null test is needed on its own: a typed DOL can equal an earlier FDolTaken while the
    // objects hold none, and taken->tag is read below.
    const bool fromObjects = taken != nullptr && Dol->Text() == FDolTaken;
    DolSource->setText(Text((fromObjects ? "The " + EmvTagLabel(taken->tag) + " of the objects"
                                         : std::string("The DOL typed")) +
                            ": " + std::to_string(entries.size()) + " entries, " +
                            ByteCount(data.size()) + " of data built from the objects"));
}

}  // namespace keymint
