#pragma once

#include <QString>
#include <functional>
#include <memory>
#include <string>

#include "ApplicationTitle.h"
#include "Dispatcher.h"
#include "HandlerGate.h"
#include "TErrorBox.h"

class QApplication;

namespace zorvel {

class TForm;

// The application object: the toolkit, the main window, the event loop and
// the box that shows whatever error ends a handler.
class TApplication {
public:
    // Starts the toolkit unless something (a test runner) already has.
    TApplication(int& argc, char** argv);
    ~TApplication();
    TApplication(const TApplication&) = delete;
    TApplication& operator=(const TApplication&) = delete;

    // The one running application; every control runs its handlers through it.
    static TApplication& Instance();

    // Creates the main window, whose closing ends the event loop.
    template <class Form, class... Args>
    Form* CreateForm(Args&&... args) {
        auto form = std::make_unique<Form>(std::forward<Args>(args)...);
        Form* created = form.get();
        Adopt(std::move(form));
        return created;
    }

    TForm* MainForm() const { return mainForm_.get(); }
    // Shows the main window and runs the event loop until it closes.
    void Run();
    // Destroys the main window with its components.
    void DestroyMainForm();

    // The executable's title, the caption of the error box.
    const std::string& Title() const { return title_; }
    // Runs an event handler; an error that ends it goes to the error box.
    void RunHandler(const std::function<void()>& handler) noexcept;
    // Runs a handler asked for from outside the window (a media key, a
    // screen reader) once no handler is running (HandlerGate).
    void RunWhenIdle(std::function<void()> handler) noexcept;
    HandlerGate& Handlers() { return gate_; }

private:
    void Adopt(std::unique_ptr<TForm> form);

    std::unique_ptr<QApplication> toolkit_;
    std::string title_;
    TErrorBox errorBox_;
    Dispatcher dispatcher_;
    HandlerGate gate_;
    std::unique_ptr<TForm> mainForm_;
};

// Runs a control's event handler, if it has one, through the application.
void CallHandler(const std::function<void()>& handler) noexcept;

}  // namespace zorvel
