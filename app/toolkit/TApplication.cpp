#include "TApplication.h"

#include <QApplication>
#include <QFont>
#include <cassert>

#include "HintStyle.h"
#include "TForm.h"

// Resources live in a static library; naming them here keeps the linker
// from dropping them.
static void InitResources() {
    Q_INIT_RESOURCE(zorvel);
}

namespace zorvel {

namespace {

TApplication* running = nullptr;

std::unique_ptr<QApplication> StartToolkit(int& argc, char** argv) {
    if (QCoreApplication::instance() != nullptr) {
        return nullptr;
    }
    return std::make_unique<QApplication>(argc, argv);
}

// The window font's family is rarely installed on Linux; these have the
// same metrics class and come with the desktop.
void SubstituteWindowFont() {
    QFont::insertSubstitutions(
        QStringLiteral("MS Sans Serif"),
        {QStringLiteral("Microsoft Sans Serif"), QStringLiteral("Liberation Sans"),
         QStringLiteral("Arimo"), QStringLiteral("DejaVu Sans")});
}

}  // namespace

TApplication::TApplication(int& argc, char** argv)
    : toolkit_(StartToolkit(argc, argv)),
      title_(ApplicationTitle(QCoreApplication::applicationFilePath().toLocal8Bit().toStdString())),
      errorBox_(title_),
      dispatcher_(errorBox_),
      gate_(dispatcher_) {
    assert(running == nullptr);
    running = this;
    InitResources();
    SubstituteWindowFont();
    QApplication::setStyle(new HintStyle);
    // The menu entry's name: a Wayland compositor ties the window to the
    // entry, and so to its icon and name, through it.
    QGuiApplication::setDesktopFileName(QStringLiteral("zorvel"));
    // Only the main window's closing ends the program, not a dialog's.
    QApplication::setQuitOnLastWindowClosed(false);
}

TApplication::~TApplication() {
    DestroyMainForm();
    running = nullptr;
}

TApplication& TApplication::Instance() {
    assert(running != nullptr);
    return *running;
}

void TApplication::Adopt(std::unique_ptr<TForm> form) {
    assert(mainForm_ == nullptr);
    QObject::connect(form.get(), &TForm::Closed, [] { QCoreApplication::exit(0); });
    mainForm_ = std::move(form);
}

void TApplication::Run() {
    if (mainForm_ == nullptr) {
        return;
    }
    mainForm_->show();
    QCoreApplication::exec();
}

void TApplication::DestroyMainForm() {
    mainForm_.reset();
}

void TApplication::RunHandler(const std::function<void()>& handler) noexcept {
    gate_.Run(handler);
}

void TApplication::RunWhenIdle(std::function<void()> handler) noexcept {
    gate_.RunWhenIdle(std::move(handler));
}

void CallHandler(const std::function<void()>& handler) noexcept {
    if (handler) {
        TApplication::Instance().RunHandler(handler);
    }
}

}  // namespace zorvel
