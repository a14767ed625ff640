#include "TeleLumQv.h"

TFormPTele *FormPTele = nullptr;

TFormPTele::TFormPTele(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("FormPTele"));
    setWindowTitle(QStringLiteral("Camera"));
    if (!FormPTele) FormPTele = this;
}
