// SPDX-License-Identifier: Apache-2.0
#pragma once

// The main window's menu bar: File (Quit), Edit (Undo, Redo, Cut, Copy,
// Paste, Select All on the focused field or memo), View (Messages: this
// session's status messages), Tools (Workbench) and
// Help (Self-test results, About Keymint); and the known-answer self-test
// that runs at start-up, whose failure opens a warning box and names the
// failed cases in the status bar.

#include <QKeySequence>
#include <QObject>
#include <QString>
#include <memory>
#include <vector>

#include "app/WorkbenchTab.h"
#include "ep2/SelfTest.h"

class QAction;
class QMenu;

namespace keymint {

class TForm;
class TStatusLine;
class TWorkbench;

class TMainMenu : public QObject {
    Q_OBJECT
public:
    // link: what the workbench takes from the main window and gives back.
    TMainMenu(TForm& form, TStatusLine& status, TMainWindowLink link);
    ~TMainMenu() override;

    // Runs the self-test; on a failure shows the warning box and says in the
    // status bar which cases failed.
    void RunStartUpSelfTest(const TKnownAnswers& answers = StandardKnownAnswers());
    const std::vector<TSelfTestResult>& SelfTestResults() const { return FResults; }

    // The texts of the Help boxes.
    QString SelfTestReport() const;
    static QString AboutText();

    // Tools > Workbench: shows the workbench window, made at first use.
    void ShowWorkbench();
    TWorkbench* Workbench() const { return FWorkbench.get(); }

private:
    QMenu* AddMenu(const QString& title);
    QAction* AddAction(QMenu* menu, const char* name, const QString& text,
                       const QKeySequence& shortcut, void (TMainMenu::*slot)());
    void Undo();
    void Redo();
    void Cut();
    void Copy();
    void Paste();
    void SelectAll();
    void Quit();
    void ShowMessages();
    void ShowSelfTestResults();
    void ShowAbout();

    TForm& FForm;
    TStatusLine& FStatus;
    TMainWindowLink FLink;
    std::vector<TSelfTestResult> FResults;
    std::unique_ptr<TWorkbench> FWorkbench;
};

}  // namespace keymint
