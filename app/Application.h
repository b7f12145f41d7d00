#pragma once

// The application object: its title, its icon, and the default handling of
// an exception that escapes an event handler: a standard error box, after
// which the event loop and the window carry on.

#include <QApplication>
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

    bool notify(QObject* receiver, QEvent* event) override;

private:
    static void ShowException(const QString& message);
};

}  // namespace keymint
