// The tool-tag program: one window, no command line.
#include "Main.h"
#include "forms/DialogService.h"

#include <QApplication>

// Starts Qt, installs a dialog service from the environment if one is made, and shows the window,
// which deletes itself once its close is accepted.
int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Rifolio"));
    std::unique_ptr<forms::DialogService> envDialogs = forms::makeDialogsFromEnvironment();
    if (envDialogs) forms::setDialogs(envDialogs.get());
    auto *window = new TFrmMain;
    window->setAttribute(Qt::WA_DeleteOnClose);
    window->show();
    return app.exec();
}
