#include "Form.h"

#include <QAbstractButton>
#include <QCloseEvent>
#include <QKeyEvent>

namespace forms {

Form::Form(QWidget *parent, Qt::WindowFlags flags) : QDialog(parent, flags) {}

void Form::closeWithoutQuery(int result)
{
    skipQuery_ = true;
    done(result);
    skipQuery_ = false;
}

void Form::done(int result)
{
    if (closing_) return;
    if (!isVisible()) {
        // Nothing to close; a modal run that was left hidden still ends.
        QDialog::done(result);
        return;
    }
    if (!skipQuery_ && !closeQuery()) return;
    closing_ = true;
    QDialog::done(result);
    closing_ = false;
    closed();
}

void Form::closeEvent(QCloseEvent *e)
{
    if (closing_ || !isVisible()) {
        e->accept();
        return;
    }
    done(Rejected);
    if (isVisible()) e->ignore();
    else e->accept();
}

void Form::keyPressEvent(QKeyEvent *e)
{
    if (e->key() == Qt::Key_Escape && !(e->modifiers() & ~Qt::KeypadModifier)) {
        if (cancel_ && cancel_->isVisible() && cancel_->isEnabled()) cancel_->click();
        e->accept();
        return;
    }
    QDialog::keyPressEvent(e);
}

} // namespace forms
