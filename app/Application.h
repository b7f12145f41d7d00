// SPDX-License-Identifier: Apache-2.0
#pragma once

// The application object: its title, and the default handling of an
// exception that escapes an event handler: a standard error box, after which
// the event loop and the window carry on. The controls hand their handlers'
// exceptions to HandleException themselves, so that none unwinds through
// Qt's own frames (which would leak Qt's event data); notify() catches
// whatever else escapes an event.

#include <QApplication>
#include <exception>
#include <functional>
#include <string>

namespace keymint {

class TApplication : public QApplication {
    Q_OBJECT
public:
    // Qt reads no options from here: the program takes no command line.
    TApplication(int& argc, char** argv);

    std::string Title() const;
    void SetTitle(std::string title);

    // Shows the message of an exception that escaped an event handler.
    // Tests replace it so that no error box ever waits for a person.
    using TErrorDisplay = std::function<void(const QString& message)>;
    static void SetErrorDisplay(TErrorDisplay display);

    // Shows the exception; the event loop and the window carry on.
    static void HandleException(std::exception_ptr exception);

    bool notify(QObject* receiver, QEvent* event) override;

private:
    static void ShowException(const QString& message);
};

}  // namespace keymint
