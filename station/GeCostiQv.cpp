#include "GeCostiQv.h"

TFormMagazzino *FormMagazzino = nullptr;

TFormMagazzino::TFormMagazzino(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("FormMagazzino"));
    setWindowTitle(QStringLiteral("Magazzino"));
    if (!FormMagazzino) FormMagazzino = this;
}
