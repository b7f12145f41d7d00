// SPDX-License-Identifier: Apache-2.0
#include "app/Application.h"

#include <QMessageBox>
#include <exception>

#include "app/AnsiText.h"

namespace keymint {
namespace {

TApplication::TErrorDisplay& ErrorDisplay() {
    static TApplication::TErrorDisplay display;
    return display;
}

}  // namespace

TApplication::TApplication(int& argc, char** argv) : QApplication(argc, argv) {}

// The title is the application's name rather than its display name, which Qt
// would append to every window caption that does not end with it.
std::string TApplication::Title() const { return DisplayToAnsi(applicationName()); }

void TApplication::SetTitle(std::string title) {
    setApplicationName(AnsiToDisplay(title, TTextShape::SingleLine));
}

void TApplication::SetErrorDisplay(TErrorDisplay display) { ErrorDisplay() = std::move(display); }

void TApplication::HandleException(std::exception_ptr exception) {
    try {
        std::rethrow_exception(exception);
    } catch (const std::exception& e) {
        ShowException(QString::fromLocal8Bit(e.what()));
    } catch (...) {
        ShowException(QStringLiteral("Unknown exception"));
    }
}

bool TApplication::notify(QObject* receiver, QEvent* event) {
    try {
        return QApplication::notify(receiver, event);
    } catch (...) {
        HandleException(std::current_exception());
    }
    return false;
}

void TApplication::ShowException(const QString& message) {
    if (ErrorDisplay()) {
        ErrorDisplay()(message);
        return;
    }
    QMessageBox::critical(activeWindow(), applicationDisplayName(), message);
}

}  // namespace keymint
