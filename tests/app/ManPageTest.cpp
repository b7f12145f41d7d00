// SPDX-License-Identifier: Apache-2.0
// keymint(1) against the program: its WORKBENCH section has an entry for each
// of the workbench's tabs and for no other, and its SETTINGS section names
// every setting the window writes. A tab or a remembered choice added
// without the page fails here.

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QRegularExpression>
#include <QSet>
#include <QSettings>
#include <QTabWidget>
#include <algorithm>

#include "app/Controls.h"
#include "app/Settings.h"
#include "app/WorkbenchTab.h"
#include "tests/app/WorkbenchFixture.h"

namespace keymint::testing {
namespace {

// The text of the page's section "# NAME", up to the next section.
QString Section(const QString& page, const QString& name) {
    const QString heading = QStringLiteral("\n# ") + name + u'\n';
    const qsizetype start = page.indexOf(heading);
    if (start < 0) return {};
    const qsizetype end = page.indexOf(QStringLiteral("\n# "), start + heading.size());
    return page.mid(start + heading.size(), end < 0 ? -1 : end - start - heading.size());
}

QString Page() {
    QFile file(QStringLiteral(KEYMINT_WINDOW_MAN_PAGE));
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << KEYMINT_WINDOW_MAN_PAGE;
    return QString::fromUtf8(file.readAll());
}

QString Plain(const QString& caption) { return QString(caption).remove(u'&'); }

using ManPage = WorkbenchTabTest;

TEST_F(ManPage, WorkbenchSectionHasAnEntryForEachTab) {
    QSet<QString> tabs;
    for (int i = 0; i < bench->Tabs->count(); ++i) tabs.insert(Plain(bench->Tabs->tabText(i)));
    // An entry is a line of its own with the tab's caption in bold: "*MAC*".
    QSet<QString> entries;
    const QRegularExpression entry(QStringLiteral("^\\*([^*]+)\\*$"),
                                   QRegularExpression::MultilineOption);
    for (const auto& match : entry.globalMatch(Section(Page(), QStringLiteral("WORKBENCH"))))
        entries.insert(match.captured(1));
    for (const QString& tab : tabs - entries)
        ADD_FAILURE() << "keymint(1)'s WORKBENCH has no entry for the tab " << tab.toStdString();
    for (const QString& stale : entries - tabs)
        ADD_FAILURE() << "keymint(1)'s WORKBENCH has an entry for no tab: " << stale.toStdString();
}

// Every choice the window offers to remember is changed, as a person changes
// it; then each key written must be named in the page's words: the main
// window's controls and the remembered check boxes by their captions, a
// tab's lists by the tab's caption.
TEST_F(ManPage, SettingsSectionNamesEverySettingKept) {
    form->CheckBox1->SetChecked(!form->CheckBox1->Checked());
    form->RadioGroup1->SetItemIndex(2);
    bench->Tabs->setCurrentIndex(bench->Tabs->count() - 1);
    QHash<QString, QString> named;  // key -> what the page must name
    named.insert(QStringLiteral("window/padding"),
                 QString::fromStdString(form->CheckBox1->Caption()));
    named.insert(QStringLiteral("window/useKey"),
                 QString::fromStdString(form->RadioGroup1->Caption()));
    named.insert(QStringLiteral("window/geometry"), QStringLiteral("place and size"));
    named.insert(QStringLiteral("workbench/tab"), QStringLiteral("open tab"));
    for (int i = 0; i < bench->Tabs->count(); ++i) {
        QWidget* tab = bench->Tabs->widget(i);
        const QString prefix = QStringLiteral("workbench/") + tab->objectName() + u'/';
        for (QComboBox* box : tab->findChildren<QComboBox*>()) {
            if (box->count() > 1) box->setCurrentIndex((box->currentIndex() + 1) % box->count());
            named.insert(prefix + box->objectName(), Plain(bench->Tabs->tabText(i)));
        }
        for (QCheckBox* box : tab->findChildren<QCheckBox*>()) {
            box->toggle();
            named.insert(prefix + box->objectName(), Plain(box->text()));
        }
    }
    SaveWindowGeometry(form->Frame());
    // Line breaks and indents as blanks: a name may be wrapped.
    const QString section = Section(Page(), QStringLiteral("SETTINGS")).simplified();
    const QStringList keys = QSettings(kSettingsScope, kSettingsScope).allKeys();
    EXPECT_GE(keys.size(), 5) << "the window kept hardly anything";
    for (const QString& key : keys) {
        const auto name = named.constFind(key);
        if (name == named.constEnd()) {
            ADD_FAILURE() << "a setting the test cannot tell the page's words for: "
                          << key.toStdString();
        } else if (!section.contains(*name)) {
            ADD_FAILURE() << "keymint(1)'s SETTINGS does not name \"" << name->toStdString()
                          << "\", kept as " << key.toStdString();
        }
    }
    // And the other way: a tab the section names keeps something.
    for (int i = 0; i < bench->Tabs->count(); ++i) {
        const QString caption = Plain(bench->Tabs->tabText(i));
        const QString prefix =
            QStringLiteral("workbench/") + bench->Tabs->widget(i)->objectName() + u'/';
        const bool keeps = std::any_of(keys.begin(), keys.end(),
                                       [&](const QString& key) { return key.startsWith(prefix); });
        if (section.contains(u'*' + caption + u'*') && !keeps)
            ADD_FAILURE() << "keymint(1)'s SETTINGS names the tab " << caption.toStdString()
                          << ", which keeps nothing";
    }
}

}  // namespace
}  // namespace keymint::testing
