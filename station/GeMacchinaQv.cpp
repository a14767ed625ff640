#include "GeMacchinaQv.h"

TFormMacchina *FormMacchina = nullptr;

TFormMacchina::TFormMacchina(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("FormMacchina"));
    setWindowTitle(QStringLiteral("Macchine"));
    if (!FormMacchina) FormMacchina = this;
}
