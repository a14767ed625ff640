#include "DxfImpostaQv.h"

TFormDxf *FormDxf = nullptr;

TFormDxf::TFormDxf(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("FormDxf"));
    setWindowTitle(QStringLiteral("Dxf"));
    if (!FormDxf) FormDxf = this;
}
