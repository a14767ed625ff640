#include "EtiQv.h"

TFormEti *FormEti = nullptr;

TFormEti::TFormEti(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("FormEti"));
    setWindowTitle(QStringLiteral("Etichette"));
    if (!FormEti) FormEti = this;
}
