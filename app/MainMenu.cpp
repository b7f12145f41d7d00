// SPDX-License-Identifier: Apache-2.0
#include "app/MainMenu.h"

#include <QAction>
#include <QKeySequence>
#include <QMenu>
#include <QMenuBar>

#include "KeymintVersion.h"
#include "app/Controls.h"
#include "app/Dialogs.h"
#include "app/Form.h"
#include "app/StatusLine.h"
#include "app/Workbench.h"
#include "ep2/KeyUse.h"

namespace keymint {
namespace {

// The edit moves apply to the field or memo that has the focus.
template <class EditMove, class MemoMove>
void OnFocused(QWidget& window, EditMove editMove, MemoMove memoMove) {
    // The window remembers its focus child while a menu is open, so the edit moves still find the
    // field. With no focus child, or one of another kind, both casts give null and nothing
    // happens.
    QWidget* focus = window.focusWidget();
    if (auto* edit = dynamic_cast<TEdit*>(focus)) editMove(*edit);
    if (auto* memo = dynamic_cast<TMemo*>(focus)) memoMove(*memo);
}

}  // namespace

// The form becomes the QObject parent and so deletes this menu with itself. The link is kept in
// FLink because the workbench that needs it is made only at first use.
TMainMenu::TMainMenu(TForm& form, TStatusLine& status, TMainWindowLink link)
    : QObject(&form), FForm(form), FStatus(status), FLink(std::move(link)) {
    QMenu* file = AddMenu(QStringLiteral("&File"));
    // A standard key takes the platform's own binding, and gives no shortcut where the platform
    // has none.
    AddAction(file, "actionQuit", QStringLiteral("&Quit"), QKeySequence::Quit, &TMainMenu::Quit);

    QMenu* edit = AddMenu(QStringLiteral("&Edit"));
    AddAction(edit, "actionUndo", QStringLiteral("&Undo"), QKeySequence::Undo, &TMainMenu::Undo);
    AddAction(edit, "actionRedo", QStringLiteral("&Redo"), QKeySequence::Redo, &TMainMenu::Redo);
    edit->addSeparator();
    AddAction(edit, "actionCut", QStringLiteral("Cu&t"), QKeySequence::Cut, &TMainMenu::Cut);
    AddAction(edit, "actionCopy", QStringLiteral("&Copy"), QKeySequence::Copy, &TMainMenu::Copy);
    AddAction(edit, "actionPaste", QStringLiteral("&Paste"), QKeySequence::Paste,
              &TMainMenu::Paste);
    edit->addSeparator();
    AddAction(edit, "actionSelectAll", QStringLiteral("Select &All"), QKeySequence::SelectAll,
              &TMainMenu::SelectAll);

    QMenu* view = AddMenu(QStringLiteral("&View"));
    // An empty key sequence leaves the action without a shortcut.
    AddAction(view, "actionMessages", QStringLiteral("&Messages"), QKeySequence(),
              &TMainMenu::ShowMessages);

    QMenu* tools = AddMenu(QStringLiteral("&Tools"));
    AddAction(tools, "actionWorkbench", QStringLiteral("&Workbench"), QKeySequence(),
              &TMainMenu::ShowWorkbench);

    QMenu* help = AddMenu(QStringLiteral("&Help"));
    AddAction(help, "actionSelfTest", QStringLiteral("&Self-test results"), QKeySequence(),
              &TMainMenu::ShowSelfTestResults);
    AddAction(help, "actionAbout", QStringLiteral("&About Keymint"), QKeySequence(),
              &TMainMenu::ShowAbout);
}

QMenu* TMainMenu::AddMenu(const QString& title) { return FForm.MenuBar()->addMenu(title); }

// Takes the slot as a pointer to a member without parameters; Qt drops the checked flag that
// triggered carries. The menu owns the new action, so the pointer returned must not be deleted.
QAction* TMainMenu::AddAction(QMenu* menu, const char* name, const QString& text,
                              const QKeySequence& shortcut, void (TMainMenu::*slot)()) {
    QAction* action = menu->addAction(text);
    action->setObjectName(QLatin1String(name));
    action->setShortcut(shortcut);
    connect(action, &QAction::triggered, this, slot);
    return action;
}

// This and the next five methods pass OnFocused one lambda for each kind of field, because the two
// classes name their moves differently: TEdit has its own, TMemo takes those of QPlainTextEdit.
void TMainMenu::Undo() {
    OnFocused(
        FForm.Frame(), [](TEdit& e) { e.Undo(); }, [](TMemo& m) { m.undo(); });
}
void TMainMenu::Redo() {
    OnFocused(
        FForm.Frame(), [](TEdit& e) { e.Redo(); }, [](TMemo& m) { m.redo(); });
}
void TMainMenu::Cut() {
    OnFocused(
        FForm.Frame(), [](TEdit& e) { e.CutToClipboard(); }, [](TMemo& m) { m.cut(); });
}
// For a memo, copy and cut fetch their data from TMemo::createMimeDataFromSelection, so a long
// line held in several blocks is copied without breaks between them.
void TMainMenu::Copy() {
    OnFocused(
        FForm.Frame(), [](TEdit& e) { e.CopyToClipboard(); }, [](TMemo& m) { m.copy(); });
}
// For a memo, paste ends in TMemo::insertFromMimeData, which ignores a read-only memo and a
// clipboard without text.
void TMainMenu::Paste() {
    OnFocused(
        FForm.Frame(), [](TEdit& e) { e.PasteFromClipboard(); }, [](TMemo& m) { m.paste(); });
}
void TMainMenu::SelectAll() {
    OnFocused(
        FForm.Frame(), [](TEdit& e) { e.selectAll(); }, [](TMemo& m) { m.selectAll(); });
}

// Closing the main window saves the settings and ends the program, whatever
// other window stands open.
void TMainMenu::Quit() { FForm.Frame().close(); }

void TMainMenu::ShowMessages() { FStatus.ShowHistory(); }

// Defined here, where TWorkbench is a complete type; the header only declares it, and unique_ptr
// needs the full type to delete the window.
TMainMenu::~TMainMenu() = default;

void TMainMenu::ShowWorkbench() {
    if (!FWorkbench) {
        FWorkbench = std::make_unique<TWorkbench>(FLink, FForm);
        // Connected only when the window is made; connecting at each showing would deliver every
        // signal several times.
        connect(&FStatus, &TStatusLine::KeyChanged, FWorkbench.get(), &TWorkbench::MainKeyChanged);
        connect(FWorkbench.get(), &TWorkbench::QuitRequested, this, &TMainMenu::Quit);
        connect(FWorkbench.get(), &TWorkbench::MessageShown, &FStatus, &TStatusLine::AddToHistory);
    }
    FWorkbench->ShowBeside(FForm.Frame());
}

// Keeps the results on success too, since SelfTestReport reads them later. A pass shows nothing; a
// failure names the failed cases, joined by commas, in both the status line and the box.
void TMainMenu::RunStartUpSelfTest(const TKnownAnswers& answers) {
    FResults = RunSelfTest(answers);
    if (SelfTestPassed(FResults)) return;
    QStringList failed;
    for (const TSelfTestResult& r : FResults) {
        if (!r.Passed) failed << QString::fromStdString(r.Name);
    }
    FStatus.ShowMessage(QStringLiteral("Self-test failed: ") + failed.join(QStringLiteral(", ")));
    ShowBox(&FForm.Frame(),
            {TBoxKind::Warning, QStringLiteral("Keymint self-test"),
             QStringLiteral("The known-answer self-test failed: %1.\n\nResults of this build "
                            "cannot be trusted. Help > Self-test results lists every case.")
                 .arg(failed.join(QStringLiteral(", ")))});
}

QString TMainMenu::SelfTestReport() const {
    QStringList lines;
    for (const TSelfTestResult& r : FResults) {
        lines << QString::fromStdString(r.Name) +
                     (r.Passed ? QStringLiteral(": passed") : QStringLiteral(": FAILED"));
    }
    const bool passed = SelfTestPassed(FResults);
    // Put in front once the cases are listed. Its own line end and the one from join together
    // leave a blank line between the verdict and the first case.
    lines.prepend(passed ? QStringLiteral("Every known answer was met at start-up.\n")
                         : QStringLiteral("The self-test failed at start-up.\n"));
    return lines.join(u'\n');
}

void TMainMenu::ShowSelfTestResults() {
    // Empty results mean that no run has filled them yet, so the test runs now with the standard
    // answers. Later openings show the kept results without another run.
    if (FResults.empty()) FResults = RunSelfTest();
    ShowBox(&FForm.Frame(),
            {TBoxKind::Information, QStringLiteral("Self-test results"), SelfTestReport()});
}

QString TMainMenu::AboutText() {
    QString rows;
    for (std::size_t index = 0; index < kVariantCount; ++index) {
        const TKeyUseRow& row = VariantRow(index);
        // The mask is formatted by itself so that toUpper leaves the tags and the name alone. It
        // is padded to four hex digits: 0xAB shows as 00AB. Four digits are two bytes, so eight
        // repeats make 16 bytes.
        rows += QStringLiteral("<tr><td>%1</td><td>%2</td></tr>")
                    .arg(QLatin1String(row.name),
                         QStringLiteral("%1").arg(row.mask, 4, 16, QLatin1Char('0')).toUpper());
    }
    // Both values go into one arg call, which replaces the markers in a single pass; a percent
    // sign inside the rows is not taken for a marker.
    return QStringLiteral(
               "<h3>Orvessa Keymint</h3><p>Version %1</p>"
               "<p>Keys and messages of the ep2 card-payment standard.</p>"
               "<p>Licensed under the Apache License, Version 2.0 (Apache-2.0).</p>"
               "<p>Session key variants: the key XOR the mask, repeated eight times.</p>"
               "<table><tr><th align=left>Variant</th><th align=left>Mask</th></tr>%2</table>")
        .arg(QLatin1String(kVersion), rows);
}

void TMainMenu::ShowAbout() {
    ShowBox(&FForm.Frame(), {TBoxKind::About, QStringLiteral("About Keymint"), AboutText()});
}

}  // namespace keymint
