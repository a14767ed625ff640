#include "MainCncQv.h"

TFrmCnc *FrmCnc = nullptr;

TFrmCnc::TFrmCnc(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("FrmCnc"));
    setWindowTitle(QStringLiteral("Cnc"));
    if (!FrmCnc) FrmCnc = this;
}
