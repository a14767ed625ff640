#pragma once
// Check boxes and radio groups as the station's windows expect them: a state set by the
// program that differs from the current one reports itself as a click, exactly like the
// operator's click does.
#include <QCheckBox>
#include <QGroupBox>
#include <QStringList>
#include <functional>
#include <vector>

class QButtonGroup;
class QRadioButton;

namespace forms {

class CheckBox : public QCheckBox {
    Q_OBJECT
public:
    explicit CheckBox(const QString &caption, QWidget *parent = nullptr);
    // OnClick: after every change of the state, by the operator or by setChecked.
    std::function<void()> onClick;
};

// A captioned group of radio items laid out in columns. ItemIndex -1 is none selected.
class RadioGroup : public QGroupBox {
    Q_OBJECT
public:
    RadioGroup(const QString &caption, const QStringList &items, int columns = 1, QWidget *parent = nullptr);
    int itemIndex() const;
    // Selects item i (-1 or out of range: none). Selecting another item runs OnClick;
    // clearing the selection does not.
    void setItemIndex(int i);
    int count() const { return int(items_.size()); }
    QRadioButton *item(int i) const;
    std::function<void()> onClick;

private:
    QButtonGroup *group_;
    std::vector<QRadioButton *> items_;
};

} // namespace forms
