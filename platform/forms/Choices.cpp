/*
 * Turns Qt's toggled signals into onClick calls, so a change by the program and one by the
 * operator take the same path.
 */
#include "Choices.h"

#include <QButtonGroup>
#include <QGridLayout>
#include <QRadioButton>
#include <algorithm>

namespace forms {

CheckBox::CheckBox(const QString &caption, QWidget *parent) : QCheckBox(caption, parent)
{
    connect(this, &QCheckBox::toggled, this, [this] {
        if (onClick) onClick();
    });
}

RadioGroup::RadioGroup(const QString &caption, const QStringList &items, int columns, QWidget *parent)
    : QGroupBox(caption, parent), group_(new QButtonGroup(this))
{
    auto *grid = new QGridLayout(this);
    grid->setContentsMargins(6, 2, 6, 2);
    // Rounds up: 7 items in 3 columns give (7 + 3 - 1) / 3 = 3 rows, so item 4 lands in row 1,
    // column 1.
    const int rows = (int(items.size()) + std::max(columns, 1) - 1) / std::max(columns, 1);
    for (int i = 0; i < items.size(); ++i) {
        auto *b = new QRadioButton(items[i], this);
        group_->addButton(b, i);
        // Column by column, as the items of a radio group fill them.
        grid->addWidget(b, rows ? i % rows : 0, rows ? i / rows : 0);
        items_.push_back(b);
    }
    connect(group_, &QButtonGroup::idToggled, this, [this](int, bool checked) {
        // Changing the selection toggles two buttons, the old one off and the new one on; counting
        // only the latter runs onClick once, and not at all when setItemIndex clears the group.
        if (checked && onClick) onClick();
    });
}

int RadioGroup::itemIndex() const { return group_->checkedId(); }

void RadioGroup::setItemIndex(int i)
{
    if (i < 0 || i >= count()) {
        // An exclusive group cannot leave all items off.
        group_->setExclusive(false);
        for (QRadioButton *b : items_) b->setChecked(false);
        group_->setExclusive(true);
        return;
    }
    items_[std::size_t(i)]->setChecked(true);
}

QRadioButton *RadioGroup::item(int i) const
{
    return i >= 0 && i < count() ? items_[std::size_t(i)] : nullptr;
}

} // namespace forms
