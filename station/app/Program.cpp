#include "app/Program.h"

#include "common/Variabili.h"
#include "forms/DialogService.h"
#include "forms/SingleInstance.h"
#include "windows/deviceQv.h"
#include "windows/DxfImpostaQv.h"
#include "windows/EtiQv.h"
#include "windows/GeCostiQv.h"
#include "windows/GeImpostaQv.h"
#include "windows/GeMacchinaQv.h"
#include "windows/main/main.h"
#include "windows/MainCncQv.h"
#include "windows/SplashQv.h"
#include "windows/TeleLumQv.h"
#include "windows/TeleSetupQv.h"

#include <QApplication>
#include <QFileInfo>
#include <QThread>
#include <exception>

TFormSplash *LoadingSplash = nullptr;

bool CreateForms(const std::function<void(const QString &)> &caption)
{
    try {
        caption(QStringLiteral("Load Main"));
        new TFormMain;
        if (!FormMain->createCompleted()) return false;
        caption(QStringLiteral("Load Main,Macchine"));
        new TFormMacchina(FormMain);
        caption(QStringLiteral("Load Main,Macchine,Magazzino"));
        new TFormMagazzino(FormMain);
        caption(QStringLiteral("Load Main,Macchine,Magazzino,Cnc"));
        new TFrmCnc(FormMain);
        caption(QStringLiteral("Load Main,Macchine,Magazzino,Cnc,Impostazioni"));
        new TFormImposta(FormMain);
        caption(QStringLiteral("Load Main,Macchine,Magazzino,Cnc,Impostazioni,Ini"));
        new TFormEti(FormMain);
        caption(QStringLiteral("Load Main,Macchine,Magazzino,Cnc,Impostazioni,Ini,Dxf"));
        new TFormDxf(FormMain);
        caption(QStringLiteral("Load Main,Macchine,Magazzino,Cnc,Impostazioni,Ini,Dxf,Device"));
        new TDevice(FormMain);
        caption(QStringLiteral("Load Main,Macchine,Magazzino,Cnc,Impostazioni,Ini,Dxf,Device,Camera"));
        new TFormPTele(FormMain);
        FormSplash = new TFormSplash(FormMain);
        FormSplash->hide();
        caption(QStringLiteral("Load Main,Macchine,Magazzino,Cnc,Impostazioni,Ini,Dxf,Device,Camera,Set Camera"));
        new TFormSetCamera(FormMain);
    } catch (const std::exception &e) {
        forms::dialogs().message(QString::fromLocal8Bit(e.what()), Variabili.ProgramTitle, forms::MsgButtons::Ok,
                                 forms::MsgIcon::Error);
        return false;
    }
    return true;
}

int RunVelmora(int argc, char **argv)
{
    QApplication app(argc, argv);
    std::unique_ptr<forms::DialogService> envDialogs = forms::makeDialogsFromEnvironment();
    if (envDialogs) forms::setDialogs(envDialogs.get());

    // 1: one instance per executable name.
    Variabili.ExeFileName = QFileInfo(QCoreApplication::applicationFilePath()).fileName();
    forms::SingleInstance instance(Variabili.ExeFileName);
    if (instance.heldByAnother()) {
        forms::dialogs().message(QStringLiteral("Applicatione \"%1\" in esecuzione!").arg(Variabili.ExeFileName),
                                 QStringLiteral("Error"), forms::MsgButtons::Ok, forms::MsgIcon::Error);
        return 0;
    }
    QApplication::setApplicationName(Variabili.ProgramTitle);

    // 2
    LoadingSplash = new TFormSplash;
    LoadingSplash->LblLoad->clear();
    LoadingSplash->show();
    QApplication::processEvents();

    // 3
    const bool created = CreateForms([](const QString &c) {
        LoadingSplash->LblLoad->setText(c);
        LoadingSplash->repaint();
        QApplication::processEvents();
    });

    // 4
    QThread::msleep(1000);
    LoadingSplash->close();
    delete LoadingSplash;
    LoadingSplash = nullptr;
    if (!created || !FormMain) {
        delete FormMain;
        return 1;
    }
    FormMain->show();
    const int rc = app.exec();
    delete FormMain;
    forms::setDialogs(nullptr);
    return rc;
}
