#include "TeleSetupQv.h"

TFormSetCamera *FormSetCamera = nullptr;

TFormSetCamera::TFormSetCamera(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("FormSetCamera"));
    setWindowTitle(QStringLiteral("Set Camera"));
    if (!FormSetCamera) FormSetCamera = this;
}
