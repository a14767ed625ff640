#include "GeImpostaQv.h"

TFormImposta *FormImposta = nullptr;

TFormImposta::TFormImposta(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("FormImposta"));
    setWindowTitle(QStringLiteral("Impostazioni"));
    if (!FormImposta) FormImposta = this;
}
