// SPDX-License-Identifier: Apache-2.0
#include "app/KeyBlockTab.h"

#include <QCheckBox>
#include <QComboBox>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>

#include "app/FieldLook.h"
#include "app/StatusText.h"
#include "app/StrictField.h"
#include "cipher/SecureWipe.h"
#include "codecs/PastedText.h"
#include "codecs/UTHHexUtilities.h"
#include "payment/keyblock/KeyBlock.h"
#include "payment/keyblock/KeyBlockExplain.h"
#include "payment/keyblock/KeyBlockTables.h"

namespace keymint {
namespace {

// Inspects, unwraps and wraps key blocks on one tab of the workbench. A change of the Block field
// runs Inspect, which needs no key and lists the header in a table. Unwrap and Wrap first get the
// KBPK through ReadKbpk, then call the key block functions and fill the result fields. Wrap also
// puts its block into the Block field, so Inspect lists the new header and Unwrap can take it
// back. When either operation fails, the old results are cleared before the problem is shown.
// BlockColumns is the number of table columns.
enum BlockColumn : int { BlockFieldColumn, BlockValueColumn, BlockMeaningColumn, BlockColumns };

// "P0  PIN encryption key", the code as the item's data.
QComboBox* CodeChoice(QWidget* parent, const char* name, const std::vector<KeyBlockCode>& codes,
                      const char* chosen) {
    auto* box = new QComboBox(parent);
    box->setObjectName(QLatin1String(name));
    for (const KeyBlockCode& code : codes) {
        box->addItem(
            QString::fromLatin1(code.code) + QStringLiteral("  ") + QString::fromUtf8(code.meaning),
            QString::fromLatin1(code.code));
    }
    // The default must be one of the codes: findData gives -1 for an unknown one, which leaves
    // nothing selected, and CodeOf would then return an empty string where Wrap takes a first
    // character.
    box->setCurrentIndex(box->findData(QString::fromLatin1(chosen)));
    box->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    return box;
}

// Reads the item's data and not its shown text, so the meaning after the code stays out of the
// header.
std::string CodeOf(const QComboBox& box) { return box.currentData().toString().toStdString(); }

// "(zeros) 08 D7 B4", or "none" for a key with no check value.
std::string NamedCheckValue(const KeyBlockCheckValue& kcv) {
    // The method is named with the value because the check value of one key depends on how it is
    // calculated.
    return kcv.value.empty()
               ? "none"
               : std::string("(") + KcvMethodName(kcv.method) + ") " + BytesToHex(kcv.value);
}

}  // namespace

// Form and Header are made in the initialiser list because Inspect writes to both; they are set up
// before textChanged is connected and Inspect is first called.
TKeyBlockTab::TKeyBlockTab(const TMainWindowLink& link, QWidget* parent)
    : TWorkbenchTab(link, parent),
      Form(new QLabel(this)),
      Header(new QTableWidget(0, BlockColumns, this)),
      Version(CodeChoice(this, "KeyBlockVersion", KeyBlockVersions(), "B")),
      Usage(CodeChoice(this, "KeyBlockUsage", KeyBlockUsages(), "P0")),
      Algorithm(CodeChoice(this, "KeyBlockAlgorithm", KeyBlockAlgorithms(), "T")),
      Mode(CodeChoice(this, "KeyBlockMode", KeyBlockModes(), "E")),
      Exportability(CodeChoice(this, "KeyBlockExportability", KeyBlockExportabilities(), "E")),
      AddKeyCheckValue(new QCheckBox(QStringLiteral("KC"), this)),
      AddKbpkCheckValue(new QCheckBox(QStringLiteral("KP"), this)) {
    // Passes on the function, not a key, so the main window's choice can be read at the time of
    // use.
    AddKeySource(link.chosenKey, QStringLiteral("KBPK: the key chosen under \"Use key\""));
    Block = AddMemo("KeyBlockText", QStringLiteral("Key block"), TFieldReading::Text);
    Block->setFont(FixedPitchFont(font()));
    Block->setFixedHeight(fontMetrics().height() * 4);
    Form->setObjectName(QStringLiteral("KeyBlockForm"));
    Form->setTextInteractionFlags(Qt::TextSelectableByMouse);
    AddRow(QString(), Form);
    Header->setObjectName(QStringLiteral("KeyBlockHeader"));
    Header->setHorizontalHeaderLabels(
        {QStringLiteral("Field"), QStringLiteral("Value"), QStringLiteral("Meaning")});
    Header->setEditTriggers(QAbstractItemView::NoEditTriggers);
    Header->verticalHeader()->hide();
    Header->horizontalHeader()->setStretchLastSection(true);
    // With a font height of 16, a row takes 22 pixels and the table at least 330: fifteen rows,
    // less the space of the column titles.
    const int rowHeight = fontMetrics().height() + 6;
    Header->verticalHeader()->setDefaultSectionSize(rowHeight);
    Header->setMinimumHeight(rowHeight * 15);
    AddRow(QStringLiteral("Header"), Header);

    Version->setToolTip(QStringLiteral("B for Triple-DES KBPKs (ep2's), D for AES KBPKs"));
    // One row each, so that every choice reads whole.
    AddRow(QStringLiteral("Wrap as version"), Version);
    AddRow(QStringLiteral("Key usage"), Usage);
    AddRow(QStringLiteral("Algorithm"), Row(this, {{Algorithm, 1}, {Mode, 1}}));
    // Read as text because the two characters go into the header as typed; "c1" is not turned into
    // one byte.
    KeyVersion = new TStrictField(TFieldReading::Text, QStringLiteral("Key version"), this);
    KeyVersion->setObjectName(QStringLiteral("KeyBlockKeyVersion"));
    KeyVersion->setText(QStringLiteral("00"));
    KeyVersion->setMaxLength(2);
    KeyVersion->setMaximumWidth(fontMetrics().horizontalAdvance(QStringLiteral("MMMM")));
    KeyVersion->setToolTip(
        QStringLiteral("00 for none, c1 for component 1 of a key, else a "
                       "version"));
    AddKeyCheckValue->setObjectName(QStringLiteral("KeyBlockAddKc"));
    AddKeyCheckValue->setToolTip(QStringLiteral("Adds the key's check value as optional block KC"));
    AddKbpkCheckValue->setObjectName(QStringLiteral("KeyBlockAddKp"));
    AddKbpkCheckValue->setToolTip(
        QStringLiteral("Adds the KBPK's check value as optional block KP"));
    AddRow(
        QStringLiteral("Key version"),
        Row(this,
            {{KeyVersion, 0}, {Exportability, 1}, {AddKeyCheckValue, 0}, {AddKbpkCheckValue, 0}}));
    KeyToWrap =
        AddField("KeyBlockKeyToWrap", QStringLiteral("Key to wrap (hex)"), TFieldReading::Hex);
    for (QWidget* input : std::initializer_list<QWidget*>{Version, Usage, Algorithm, Mode,
                                                          KeyVersion, Exportability})
        WatchInput(input);

    connect(AddButton("UnwrapKeyBlock", QStringLiteral("Unwrap"),
                      QStringLiteral("Verifies the block's MAC under the KBPK and takes the key "
                                     "out")),
            &QPushButton::clicked, this, &TKeyBlockTab::Unwrap);
    connect(AddButton("WrapKeyBlock", QStringLiteral("Wrap"),
                      QStringLiteral("A key block of the key to wrap under the KBPK, with the "
                                     "header chosen here; it goes to the key block field")),
            &QPushButton::clicked, this, &TKeyBlockTab::Wrap);
    Key = AddResult("KeyBlockKey", QStringLiteral("Key"), TResultKind::Key);
    KeyCheckValue = AddResult("KeyBlockKeyKcv", QStringLiteral("KCV"), TResultKind::Hex);
    KbpkCheckValue = AddResult("KeyBlockKbpkKcv", QStringLiteral("KBPK KCV"), TResultKind::Hex);
    Wrapped = AddResult("KeyBlockWrapped", QStringLiteral("Wrapped block"), TResultKind::Long);

    connect(Block, &QPlainTextEdit::textChanged, this, &TKeyBlockTab::Inspect);
    // No change has fired yet, so this call puts up the hint for an empty field.
    Inspect();
}

// Puts the trimmed block into text and returns a note on what was trimmed, or "" for nothing. The
// note starts with a space, so callers can append it to a message as it is.
std::string TKeyBlockTab::BlockText(std::string& text) const {
    PastedTrim trim;
    text = TrimPasted(Block->Text(), true, trim);
    const std::string said = DescribeTrim(trim);
    return said.empty() ? "" : " (pasted text: " + said + ")";
}

void TKeyBlockTab::Inspect() {
    // The rows go first, so an empty or malformed block leaves an empty table and not the header
    // of the block before it.
    Header->setRowCount(0);
    std::string text;
    const std::string note = BlockText(text);
    if (text.empty()) return Form->setText(QStringLiteral("Paste a key block to see its header"));
    KeyBlockParts parts;
    std::string problem;
    if (ReadKeyBlock(text, parts, problem) != KeyBlockFault::None)
        return Form->setText(QString::fromStdString(problem + note));
    // ReadKeyBlock gets no KBPK, so this speaks of the structure only; the MAC is checked in
    // Unwrap.
    Form->setText(QString::fromStdString(
        "Well formed: " + std::to_string(text.size()) + " characters, " +
        std::to_string(parts.headerText.size()) + " of header, " + ByteCount(parts.keyData.size()) +
        " of key data, a MAC of " + ByteCount(parts.mac.size()) + note));
    const QFont hex = FixedPitchFont(font());
    const auto add = [&](const std::string& indent, const KeyBlockField& field) {
        // The row count is the index of the next row, so rows appear in the order of the calls.
        // The table owns the items set in it and deletes them when its rows are removed.
        const int row = Header->rowCount();
        Header->insertRow(row);
        Header->setItem(row, BlockFieldColumn,
                        new QTableWidgetItem(QString::fromStdString(indent + field.name)));
        auto* value = new QTableWidgetItem(QString::fromStdString(field.value));
        value->setFont(hex);
        Header->setItem(row, BlockValueColumn, value);
        Header->setItem(row, BlockMeaningColumn,
                        new QTableWidgetItem(QString::fromStdString(field.meaning)));
    };
    for (const KeyBlockField& field : ExplainKeyBlockHeader(parts.header)) add("", field);
    std::size_t n = 1;
    for (const KeyBlockOptional& optional : parts.header.optionalBlocks) {
        // An optional block with two parts takes four rows: its number, id and name, then its
        // value and the two parts, these three indented.
        const KeyBlockOptionalExplained explained = ExplainKeyBlockOptional(optional);
        add("", {"optional block " + std::to_string(n++), explained.id, explained.name});
        add("    ", {"value", explained.value, ""});
        for (const KeyBlockField& part : explained.parts) add("    ", part);
    }
    // Comes after the last row because the widths follow the contents; the meaning column
    // stretches over what is left.
    Header->resizeColumnToContents(BlockFieldColumn);
    Header->resizeColumnToContents(BlockValueColumn);
}

bool TKeyBlockTab::ReadKbpk(std::string& kbpk) {
    if (!ReadKey(kbpk)) return false;
    // ReadKey can succeed without giving any bytes, as when no key is chosen. Stopping here means
    // that Unwrap and Wrap go on only with a KBPK that is not empty; its length is not checked
    // here.
    if (!kbpk.empty()) return true;
    ClearResults();
    ShowMessage("KBPK: empty; choose the main window's key or type one");
    return false;
}

void TKeyBlockTab::Unwrap() {
    std::string kbpk;
    std::string block;
    // Set up while the string is still empty, so the bytes that ReadKbpk puts in are wiped on the
    // early returns too.
    WipeOnExit wipeKbpk(kbpk);
    if (!ReadKbpk(kbpk)) return;
    const std::string note = BlockText(block);
    KeyBlockUnwrapped result;
    if (UnwrapKeyBlock(block, kbpk, result) != KeyBlockFault::None) {
        // Without this, the key of an earlier block would stand beside the problem of this one.
        ClearResults();
        return ShowMessage(result.problem + note);
    }
    const KeyBlockCheckValue& kbpkCheckValue = result.kbpkCheckValue;
    ClearResults();
    // Reached only when UnwrapKeyBlock reports no fault, so no key is shown from a block it
    // refused.
    Key->SetText(BytesToHex(result.key));
    KeyCheckValue->SetText(BytesToHex(result.checkValue.value));
    KbpkCheckValue->SetText(BytesToHex(kbpkCheckValue.value));
    // Names both keys by check value; the key itself goes to its result field only.
    ShowMessage("MAC verified under the KBPK of KCV " + NamedCheckValue(kbpkCheckValue) + "; " +
                ByteCount(result.key.size()) + " of key, KCV " +
                NamedCheckValue(result.checkValue) + note);
}

void TKeyBlockTab::Wrap() {
    std::string kbpk;
    std::string keyVersion;
    WipeOnExit wipeKbpk(kbpk);
    KeyBlockWrapRequest request;
    // The reads stop at the first that fails, in the order KBPK, key version, key to wrap, and
    // nothing is wrapped then.
    if (!ReadKbpk(kbpk) || !Read(*KeyVersion, keyVersion) || !Read(*KeyToWrap, request.key)) return;
    KeyBlockHeader& header = request.header;
    // Version, algorithm, mode and exportability are codes of one character, so front() takes the
    // whole of "B". The usage has two, as in "P0", and stays a string.
    header.version = CodeOf(*Version).front();
    header.usage = CodeOf(*Usage);
    header.algorithm = CodeOf(*Algorithm).front();
    header.mode = CodeOf(*Mode).front();
    header.keyVersion = keyVersion;
    header.exportability = CodeOf(*Exportability).front();
    request.addKeyCheckValue = AddKeyCheckValue->isChecked();
    request.addKbpkCheckValue = AddKbpkCheckValue->isChecked();
    KeyBlockWrapped wrapped;
    if (WrapKeyBlock(request, kbpk, wrapped) != KeyBlockFault::None) {
        ClearResults();
        return ShowMessage(wrapped.problem);
    }
    // Takes the version because the KBPK's cipher goes with it: Triple-DES for B, AES for D.
    const KeyBlockCheckValue kbpkCheckValue = KeyBlockKbpkCheckValue(header.version, kbpk);
    ClearResults();
    // Replaces the block that stood there, and the change runs Inspect on the new one.
    Block->SetText(wrapped.block);
    Wrapped->SetText(wrapped.block);
    KbpkCheckValue->SetText(BytesToHex(kbpkCheckValue.value));
    ShowMessage("Wrapped " + ByteCount(request.key.size()) + " of key under the KBPK of KCV " +
                NamedCheckValue(kbpkCheckValue) + "; the key block field holds it");
}

}  // namespace keymint
