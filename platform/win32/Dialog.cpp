/*
 * Emulates Win32 dialogs, controls and GDI drawing on Qt widgets. An HWND points to a WindowRecord
 * that pairs a widget with the state Qt does not hold, and g_windows lists the live ones.
 * CreateDialogIndirectParamW builds dialogs from templates; SendMessageW carries calls down to the
 * widgets, while Qt signals come back up through Notify() to the parent dialog's procedure.
 * Drawing goes through a DeviceContext that wraps a QPainter, with created brushes and pens
 * tracked in g_objects. The registries have no locking, so all of this belongs on the GUI thread.
 */
#include "win32/Dialog.h"

#include "win32/Error.h"
#include "win32/Resources.h"
#include "win32/Text.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QSlider>
#include <QStyleOptionComboBox>
#include <QStyledItemDelegate>
#include <QStylePainter>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <cstring>
#include <set>
#include <vector>

namespace win32 {

// What an HWND points to. Dialogs, their controls and foreign widgets share this one type;
// isDialog decides whether messages go to proc or are handled according to kind.
struct WindowRecord {
    // Turns null by itself when Qt deletes the widget, for example along with its parent widget,
    // so the record can outlive it.
    QPointer<QWidget> widget;
    bool ownsWidget = true;
    QMetaObject::Connection forgetWithWidget; // a foreign widget's record goes with the widget
    bool isDialog = false;
    ControlKind kind = ControlKind::Static;
    int id = 0;
    DWORD style = 0;
    HWND parent = nullptr;
    // Holds template controls only. A dialog created inside another one sets its parent but is not
    // listed here, which is why DestroyWindow searches g_windows instead.
    std::vector<HWND> children;
    DLGPROC proc = nullptr;
    LONG_PTR user = 0, userData = 0, msgResult = 0;
    // The text that WM_GETTEXT answers from. For edit fields the textChanged handler keeps it
    // equal to what the user typed.
    std::u16string text;
    int guard = 0; // programmatic change in progress: no notification
    // Trackbar.
    int tbMin = 0, tbMax = 100, tbPage = 0, tbLine = 1, tbTicFreq = 1;
    // Up-down.
    int udMin = 0, udMax = 100, udPos = 0;
    HWND buddy = nullptr;
    // Combo box item data, parallel to the items.
    std::vector<UINT_PTR> itemData;
};

// DcBrush and DcPen carry no colour of their own: drawing takes it from the context at that
// moment. Stock objects are static and must not reach delete.
struct GdiObject {
    enum Kind { Brush, Pen, DcBrush, DcPen, NullBrush } kind = Brush;
    COLORREF color = 0;
    bool stock = false;
};

// The drawing state behind an HDC. While a control paints, it lives on the stack of the paint
// code, so a dialog procedure must not keep the HDC after returning.
struct DeviceContext {
    QPainter *painter = nullptr;
    COLORREF bk = 0xFFFFFF;
    COLORREF text = 0;
    COLORREF dcBrush = 0xFFFFFF;
    COLORREF dcPen = 0;
    HGDIOBJ brush = nullptr;
    HGDIOBJ pen = nullptr;
};

namespace {

std::set<HWND> g_windows;
// Objects made by CreateSolidBrush and CreatePen and not yet deleted. Stock objects are not in it;
// IsStock() recognises them by address.
std::set<HGDIOBJ> g_objects;

GdiObject g_whiteBrush{GdiObject::Brush, 0xFFFFFF, true};
GdiObject g_blackBrush{GdiObject::Brush, 0x000000, true};
GdiObject g_nullBrush{GdiObject::NullBrush, 0, true};
GdiObject g_blackPen{GdiObject::Pen, 0x000000, true};
GdiObject g_dcBrush{GdiObject::DcBrush, 0, true};
GdiObject g_dcPen{GdiObject::DcPen, 0, true};

// Pixels per 4 horizontal and per 8 vertical dialog units, fixed whatever font size the template
// asks for.
constexpr int kBaseX = 6, kBaseY = 13;

bool IsStock(HGDIOBJ o)
{
    return o == &g_whiteBrush || o == &g_blackBrush || o == &g_nullBrush || o == &g_blackPen || o == &g_dcBrush ||
           o == &g_dcPen;
}

QColor ToQColor(COLORREF c) { return QColor(GetRValue(c), GetGValue(c), GetBValue(c)); }
QString ToQString(std::u16string_view s) { return QString::fromUtf16(s.data(), qsizetype(s.size())); }
std::u16string FromQString(const QString &s) { return s.toStdU16String(); }

// "&Name" shows as "Name"; "&&" is one ampersand.
QString WithoutMnemonic(const std::u16string &text)
{
    // "R&&D &x" comes out as "R&D x". A single ampersand at the very end is dropped as well.
    std::u16string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == u'&') {
            if (i + 1 < text.size() && text[i + 1] == u'&')
                out += text[++i];
            continue;
        }
        out += text[i];
    }
    return ToQString(out);
}

// Compares the pointer value without reading through it, so a handle already destroyed gives null
// instead of an access to freed memory. Call it before touching the fields of a handle that came
// from a caller.
HWND Live(HWND w) { return w && g_windows.count(w) ? w : nullptr; }

// Drops the record of a foreign widget that is gone; windows placed in it lose their parent.
void ForgetForeignWindow(HWND rec)
{
    if (!g_windows.erase(rec))
        return;
    // Scans all windows because nested dialogs are not in rec->children. Their records stay
    // registered and still need DestroyWindow.
    for (HWND w : g_windows)
        if (w->parent == rec)
            w->parent = nullptr;
    if (rec->parent && Live(rec->parent)) {
        auto &siblings = rec->parent->children;
        siblings.erase(std::remove(siblings.begin(), siblings.end(), rec), siblings.end());
    }
    delete rec;
}

// Sends a message from a control to its dialog and returns the procedure's answer. 0 also stands
// for a missing parent or procedure, so callers read 0 as "not handled".
INT_PTR Notify(HWND control, UINT message, WPARAM wParam, LPARAM lParam)
{
    HWND dlg = control ? control->parent : nullptr;
    if (!Live(dlg) || !dlg->proc)
        return 0;
    return dlg->proc(dlg, message, wParam, lParam);
}

// The low word of wParam is the control's id, the high word the notification code, and lParam the
// control's handle. Silent while a Guard is held on the control.
void NotifyCommand(HWND control, WORD code)
{
    if (control->guard)
        return;
    Notify(control, WM_COMMAND, MAKELONG(WORD(control->id), code), reinterpret_cast<LPARAM>(control));
}

// Counts instead of setting a flag, so nested guards on one control keep its notifications off
// until the outermost one ends.
struct Guard {
    explicit Guard(HWND w) : w(w) { ++w->guard; }
    ~Guard() { --w->guard; }
    HWND w;
};

void FillDcRect(DeviceContext *dc, const QRect &r, HGDIOBJ brush)
{
    // A null brush or a pen is a quiet no-op; the caller gets no sign that nothing was painted.
    if (!dc || !dc->painter || !brush || brush->kind == GdiObject::NullBrush || brush->kind == GdiObject::Pen ||
        brush->kind == GdiObject::DcPen)
        return;
    COLORREF c = brush->kind == GdiObject::DcBrush ? dc->dcBrush : brush->color;
    dc->painter->fillRect(r, ToQColor(c));
}

// A static that lets its dialog choose the background through WM_CTLCOLORSTATIC.
class StaticLabel : public QLabel {
public:
    StaticLabel(HWND record, QWidget *parent) : QLabel(parent), m_record(record) {}

protected:
    void paintEvent(QPaintEvent *event) override
    {
        QPainter painter(this);
        DeviceContext dc;
        dc.painter = &painter;
        dc.brush = &g_whiteBrush;
        dc.pen = &g_blackPen;
        dc.bk = 0xF0F0F0;
        auto brush = reinterpret_cast<HBRUSH>(
            Notify(m_record, WM_CTLCOLORSTATIC, reinterpret_cast<WPARAM>(&dc), reinterpret_cast<LPARAM>(m_record)));
        // The procedure's answer may be any integer, so it is used as a brush only after it is
        // found in g_objects or among the stock objects. Anything else, such as 0 or TRUE, leaves
        // the painting to QLabel.
        if (!brush || !(g_objects.count(brush) || IsStock(brush))) {
            // QLabel opens its own painter on this widget, and Qt allows only one active painter
            // per widget.
            painter.end();
            QLabel::paintEvent(event);
            return;
        }
        FillDcRect(&dc, rect(), brush);
        // Picks up a SetTextColor() call that the procedure made on this HDC; the default is
        // black.
        painter.setPen(ToQColor(dc.text));
        painter.drawText(rect(), int(alignment()), text());
    }

private:
    HWND m_record;
};

DRAWITEMSTRUCT DrawItem(HWND combo, DeviceContext *dc, int index, const QRect &r, UINT action, UINT state)
{
    DRAWITEMSTRUCT dis{};
    dis.CtlType = ODT_COMBOBOX;
    dis.CtlID = UINT(combo->id);
    dis.itemID = UINT(index);
    dis.itemAction = action;
    dis.itemState = state;
    dis.hwndItem = combo;
    dis.hDC = dc;
    // RECT edges are exclusive, while QRect::right() and bottom() name the last pixel inside,
    // hence the + 1: a 50x20 item at (0, 0) becomes {0, 0, 50, 20}.
    dis.rcItem = {r.left(), r.top(), r.right() + 1, r.bottom() + 1};
    // An index without stored data, such as -1, yields 0.
    dis.itemData = index >= 0 && std::size_t(index) < combo->itemData.size() ? combo->itemData[std::size_t(index)] : 0;
    return dis;
}

// Asks the dialog to draw one item; false when it leaves the drawing to us.
bool OwnerDraw(HWND combo, QPainter *painter, int index, const QRect &r, bool selected, const QColor &background)
{
    DeviceContext dc;
    dc.painter = painter;
    dc.bk = RGB(BYTE(background.red()), BYTE(background.green()), BYTE(background.blue()));
    dc.text = selected ? 0xFFFFFF : 0;
    dc.brush = &g_whiteBrush;
    dc.pen = &g_blackPen;
    DRAWITEMSTRUCT dis = DrawItem(combo, &dc, index, r, ODA_DRAWENTIRE, selected ? ODS_SELECTED : 0);
    return Notify(combo, WM_DRAWITEM, WPARAM(combo->id), reinterpret_cast<LPARAM>(&dis)) != 0;
}

class OwnerDrawDelegate : public QStyledItemDelegate {
public:
    OwnerDrawDelegate(HWND combo, QObject *parent) : QStyledItemDelegate(parent), m_combo(combo) {}
    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        bool selected = option.state & QStyle::State_Selected;
        QColor bg = selected ? option.palette.highlight().color() : option.palette.base().color();
        // The background goes down first, so a procedure that draws only the content still gets a
        // filled row.
        painter->fillRect(option.rect, bg);
        if (!OwnerDraw(m_combo, painter, index.row(), option.rect, selected, bg))
            QStyledItemDelegate::paint(painter, option, index);
    }

private:
    HWND m_combo;
};

class OwnerDrawCombo : public QComboBox {
public:
    OwnerDrawCombo(HWND record, QWidget *parent) : QComboBox(parent), m_record(record)
    {
        setItemDelegate(new OwnerDrawDelegate(record, this));
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QStylePainter painter(this);
        QStyleOptionComboBox opt;
        initStyleOption(&opt);
        opt.currentText.clear();
        painter.drawComplexControl(QStyle::CC_ComboBox, opt);
        // Only this inner field is offered to the procedure; the frame and the arrow come from the
        // style.
        QRect field = style()->subControlRect(QStyle::CC_ComboBox, &opt, QStyle::SC_ComboBoxEditField, this);
        // Without a selection the field stays empty and no WM_DRAWITEM is sent.
        if (currentIndex() < 0)
            return;
        QColor bg = palette().base().color();
        painter.fillRect(field, bg);
        if (!OwnerDraw(m_record, &painter, currentIndex(), field, false, bg))
            painter.drawText(field, Qt::AlignVCenter | Qt::AlignLeft, currentText());
    }

private:
    HWND m_record;
};

// Goes through WM_SETTEXT, so a buddy edit field whose text changes also sends EN_CHANGE to the
// dialog.
void SetBuddyNumber(HWND updown)
{
    if ((updown->style & UDS_SETBUDDYINT) && Live(updown->buddy))
        SetWindowTextW(updown->buddy, FormatWideString(u"%d", updown->udPos).c_str());
}

// Takes the limits in either order, since std::clamp is undefined when its low bound exceeds the
// high one.
int Clamp(int v, int a, int b) { return a <= b ? std::clamp(v, a, b) : std::clamp(v, b, a); }

// Handles one arrow click. A delta of +1 moves towards udMax even in a reversed range: with udMin
// 10 and udMax 0, position 5 steps to 4. At a limit nothing changes and no message is sent.
void Step(HWND updown, int delta)
{
    int lo = std::min(updown->udMin, updown->udMax), hi = std::max(updown->udMin, updown->udMax);
    int dir = updown->udMin <= updown->udMax ? delta : -delta;
    int pos = std::clamp(updown->udPos + dir, lo, hi);
    if (pos == updown->udPos)
        return;
    updown->udPos = pos;
    // Comes before the message, so a WM_VSCROLL handler already finds the new number in the buddy.
    SetBuddyNumber(updown);
    Notify(updown, WM_VSCROLL, MAKELONG(SB_THUMBPOSITION, WORD(pos)), reinterpret_cast<LPARAM>(updown));
}

// Builds the widget for one template control and wires its signals to rec. The control's widget is
// the context object of the connections, so the handlers vanish with it; they hold rec as a plain
// pointer, so the record must outlive the widget.
QWidget *MakeControl(HWND rec, const ControlTemplate &c, QWidget *parent)
{
    QWidget *w = nullptr;
    switch (c.kind) {
    case ControlKind::Static: {
        auto *label = new StaticLabel(rec, parent);
        label->setTextFormat(Qt::PlainText);
        // A QLabel without a buddy would show the ampersand itself, while buttons and group boxes
        // turn it into a mnemonic.
        label->setText(WithoutMnemonic(c.text));
        DWORD align = c.style & 0x3;
        label->setAlignment((align == SS_RIGHT ? Qt::AlignRight : align == SS_CENTER ? Qt::AlignHCenter : Qt::AlignLeft) |
                            Qt::AlignTop);
        label->setWordWrap(true);
        w = label;
        break;
    }
    case ControlKind::GroupBox:
        w = new QGroupBox(ToQString(c.text), parent);
        break;
    case ControlKind::CheckBox: {
        auto *box = new QCheckBox(ToQString(c.text), parent);
        // clicked, unlike toggled, is not emitted by setChecked(), so BM_SETCHECK does not notify
        // the dialog.
        QObject::connect(box, &QCheckBox::clicked, box, [rec] { NotifyCommand(rec, BN_CLICKED); });
        w = box;
        break;
    }
    case ControlKind::PushButton: {
        auto *button = new QPushButton(ToQString(c.text), parent);
        button->setDefault(c.style & BS_DEFPUSHBUTTON);
        QObject::connect(button, &QPushButton::clicked, button, [rec] { NotifyCommand(rec, BN_CLICKED); });
        w = button;
        break;
    }
    case ControlKind::Edit: {
        auto *edit = new QLineEdit(ToQString(c.text), parent);
        edit->setReadOnly(c.style & ES_READONLY);
        QObject::connect(edit, &QLineEdit::textChanged, edit, [rec](const QString &t) {
            // Refreshed before the notification, so an EN_CHANGE handler that asks for the text
            // gets the new one. The signal also fires when the program changes the text, not just
            // when the user types.
            rec->text = FromQString(t);
            NotifyCommand(rec, EN_CHANGE);
        });
        w = edit;
        break;
    }
    case ControlKind::ComboBox: {
        QComboBox *combo = (c.style & CBS_OWNERDRAWFIXED) ? new OwnerDrawCombo(rec, parent) : new QComboBox(parent);
        // activated reports only choices made by the user, so CB_SETCURSEL sends nothing.
        QObject::connect(combo, &QComboBox::activated, combo, [rec](int) { NotifyCommand(rec, CBN_SELCHANGE); });
        w = combo;
        break;
    }
    case ControlKind::Trackbar: {
        auto *slider = new QSlider(Qt::Horizontal, parent);
        slider->setRange(0, 100);
        slider->setTickPosition((c.style & TBS_AUTOTICKS) ? QSlider::TicksBelow : QSlider::NoTicks);
        // Dragging, keys and clicks all arrive as TB_THUMBPOSITION. The message holds just the low
        // 16 bits of the position; TBM_GETPOS gives the whole value.
        QObject::connect(slider, &QSlider::valueChanged, slider, [rec](int v) {
            if (!rec->guard)
                Notify(rec, WM_HSCROLL, MAKELONG(TB_THUMBPOSITION, WORD(v)), reinterpret_cast<LPARAM>(rec));
        });
        w = slider;
        break;
    }
    case ControlKind::UpDown: {
        auto *box = new QWidget(parent);
        auto *layout = new QVBoxLayout(box);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->setSpacing(0);
        auto *up = new QToolButton(box);
        auto *down = new QToolButton(box);
        up->setArrowType(Qt::UpArrow);
        down->setArrowType(Qt::DownArrow);
        up->setObjectName("up");
        down->setObjectName("down");
        // Auto-repeat emits clicked again and again while the button is held, so holding an arrow
        // keeps calling Step().
        up->setAutoRepeat(true);
        down->setAutoRepeat(true);
        layout->addWidget(up);
        layout->addWidget(down);
        QObject::connect(up, &QToolButton::clicked, box, [rec] { Step(rec, +1); });
        QObject::connect(down, &QToolButton::clicked, box, [rec] { Step(rec, -1); });
        w = box;
        break;
    }
    }
    // A combo box is capped at 14 units, or 22 pixels: a template's height for it usually includes
    // the drop-down list, which Qt sizes on its own.
    w->setGeometry(DialogUnitsToPixelsX(c.x), DialogUnitsToPixelsY(c.y), DialogUnitsToPixelsX(c.cx),
                   DialogUnitsToPixelsY(c.kind == ControlKind::ComboBox ? std::min(c.cy, 14) : c.cy));
    return w;
}

QSlider *Slider(HWND w) { return qobject_cast<QSlider *>(w->widget.data()); }
QComboBox *Combo(HWND w) { return qobject_cast<QComboBox *>(w->widget.data()); }
QAbstractButton *Button(HWND w) { return qobject_cast<QAbstractButton *>(w->widget.data()); }

// Pushes w->text to the widget that shows it. Combo boxes, trackbars and up-downs match no branch,
// so their text stays in the record only. A foreign widget that is itself a label or button takes
// that branch before the window title one.
void ApplyText(HWND w)
{
    QWidget *widget = w->widget;
    if (!widget)
        return;
    if (auto *label = qobject_cast<QLabel *>(widget))
        label->setText(WithoutMnemonic(w->text));
    else if (auto *edit = qobject_cast<QLineEdit *>(widget))
        edit->setText(ToQString(w->text));
    else if (auto *group = qobject_cast<QGroupBox *>(widget))
        group->setTitle(ToQString(w->text));
    else if (auto *button = qobject_cast<QAbstractButton *>(widget))
        button->setText(ToQString(w->text));
    else if (w->isDialog)
        widget->setWindowTitle(ToQString(w->text));
}

int CopyText(const std::u16string &text, LPWSTR buffer, int cch)
{
    if (!buffer || cch <= 0)
        return 0;
    // cch counts the terminator: "hello" with cch 4 stores "hel" plus the zero and returns 3.
    int n = std::min(int(text.size()), cch - 1);
    std::memcpy(buffer, text.data(), std::size_t(n) * sizeof(WCHAR));
    buffer[n] = 0;
    return n;
}

LRESULT TrackbarMessage(HWND w, UINT msg, WPARAM wp, LPARAM lp)
{
    QSlider *s = Slider(w);
    // Keeps setValue(), and range changes that force the value into new limits, from sending
    // WM_HSCROLL.
    Guard g(w);
    switch (msg) {
    case TBM_GETPOS: return s->value();
    case TBM_GETRANGEMIN: return s->minimum();
    case TBM_GETRANGEMAX: return s->maximum();
    case TBM_SETPOS: s->setValue(int(lp)); return 0;
    // The low word is the minimum and the high word the maximum. The casts to short restore
    // negative limits: 0xFFF6 becomes -10.
    case TBM_SETRANGE: s->setRange(short(LOWORD(DWORD_PTR(lp))), short(HIWORD(DWORD_PTR(lp)))); return 0;
    case TBM_SETRANGEMIN: s->setMinimum(int(lp)); return 0;
    case TBM_SETRANGEMAX: s->setMaximum(int(lp)); return 0;
    case TBM_SETTICFREQ: w->tbTicFreq = int(wp); s->setTickInterval(int(wp)); return 0;
    case TBM_SETPAGESIZE: {
        int old = w->tbPage;
        w->tbPage = int(lp);
        // QSlider gets at least 1 while tbPage keeps the raw number, so TBM_GETPAGESIZE returns
        // exactly what was set.
        s->setPageStep(int(lp) > 0 ? int(lp) : 1);
        return old;
    }
    case TBM_GETPAGESIZE: return w->tbPage;
    case TBM_SETLINESIZE: {
        int old = w->tbLine;
        w->tbLine = int(lp);
        s->setSingleStep(int(lp) > 0 ? int(lp) : 1);
        return old;
    }
    default: return 0;
    }
}

LRESULT UpDownMessage(HWND w, UINT msg, WPARAM wp, LPARAM lp)
{
    switch (msg) {
    case UDM_SETRANGE:
        // Packed the other way round from TBM_SETRANGE, with the maximum in the low word: a range
        // of 1 to 10 arrives as 0x0001000A.
        w->udMax = short(LOWORD(DWORD_PTR(lp)));
        w->udMin = short(HIWORD(DWORD_PTR(lp)));
        // A position outside the new range is pulled inside it; the buddy's text is not rewritten
        // here.
        w->udPos = Clamp(w->udPos, w->udMin, w->udMax);
        return 0;
    case UDM_GETRANGE: return LRESULT(MAKELONG(WORD(w->udMax), WORD(w->udMin)));
    case UDM_SETRANGE32:
        w->udMin = int(wp);
        w->udMax = int(lp);
        w->udPos = Clamp(w->udPos, w->udMin, w->udMax);
        return 0;
    case UDM_GETRANGE32:
        if (wp)
            *reinterpret_cast<int *>(wp) = w->udMin;
        if (lp)
            *reinterpret_cast<int *>(lp) = w->udMax;
        return 0;
    // Both variants return the position from before the change and refresh the buddy, but send no
    // WM_VSCROLL; that is left to Step().
    case UDM_SETPOS:
    case UDM_SETPOS32: {
        int old = w->udPos;
        // The 16-bit variant reads the low word as signed, so 0xFFFF means -1.
        int v = msg == UDM_SETPOS ? short(LOWORD(DWORD_PTR(lp))) : int(lp);
        w->udPos = Clamp(v, w->udMin, w->udMax);
        SetBuddyNumber(w);
        return old;
    }
    case UDM_GETPOS: return LRESULT(MAKELONG(WORD(w->udPos), 0));
    case UDM_GETPOS32:
        // Reports that no error occurred: the position comes from the record and not from parsing
        // the buddy's text.
        if (lp)
            *reinterpret_cast<BOOL *>(lp) = FALSE;
        return w->udPos;
    case UDM_SETBUDDY: {
        HWND old = w->buddy;
        // Whether the buddy is live is tested at each use in SetBuddyNumber(), not here.
        w->buddy = reinterpret_cast<HWND>(wp);
        return reinterpret_cast<LRESULT>(old);
    }
    case UDM_GETBUDDY: return reinterpret_cast<LRESULT>(w->buddy);
    default: return 0;
    }
}

// Item texts live in the QComboBox and item data in itemData under the same index, so each
// insertion or removal has to touch both.
LRESULT ComboMessage(HWND w, UINT msg, WPARAM wp, LPARAM lp)
{
    QComboBox *c = Combo(w);
    Guard g(w);
    int count = c->count();
    int index = int(wp);
    switch (msg) {
    case CB_ADDSTRING:
    case CB_INSERTSTRING: {
        const auto *text = reinterpret_cast<LPCWSTR>(lp);
        // CB_INSERTSTRING with an index below 0 or above the count appends, just as CB_ADDSTRING
        // does.
        int at = msg == CB_ADDSTRING || index < 0 || index > count ? count : index;
        int current = c->currentIndex();
        c->insertItem(at, ToQString(text ? std::u16string_view(text) : std::u16string_view()));
        // Qt selects the first item put into an empty combo box, so the earlier state of no
        // selection has to be restored.
        if (current < 0)
            c->setCurrentIndex(-1); // a new item is not selected

        w->itemData.insert(w->itemData.begin() + at, 0);
        return at;
    }
    case CB_DELETESTRING:
        if (index < 0 || index >= count)
            return CB_ERR;
        c->removeItem(index);
        w->itemData.erase(w->itemData.begin() + index);
        return c->count();
    case CB_RESETCONTENT:
        c->clear();
        w->itemData.clear();
        return 0;
    case CB_GETCOUNT: return count;
    case CB_GETCURSEL: return c->currentIndex() < 0 ? CB_ERR : c->currentIndex();
    case CB_SETCURSEL:
        // Passing -1 is the way to clear the selection; it returns CB_ERR like other indexes out
        // of range.
        if (index < 0 || index >= count) {
            c->setCurrentIndex(-1);
            return CB_ERR;
        }
        c->setCurrentIndex(index);
        return index;
    case CB_GETITEMDATA:
        return index < 0 || index >= count ? CB_ERR : LRESULT(w->itemData[std::size_t(index)]);
    case CB_SETITEMDATA:
        if (index < 0 || index >= count)
            return CB_ERR;
        w->itemData[std::size_t(index)] = UINT_PTR(lp);
        // An owner-drawn field may be painted from the item data, so a change to it calls for a
        // repaint.
        c->update();
        return 0;
    case CB_GETLBTEXTLEN: return index < 0 || index >= count ? CB_ERR : c->itemText(index).size();
    case CB_GETLBTEXT: {
        if (index < 0 || index >= count || !lp)
            return CB_ERR;
        std::u16string t = FromQString(c->itemText(index));
        auto *buf = reinterpret_cast<LPWSTR>(lp);
        // Copies the terminator too and has no buffer length to go by: the caller must provide
        // room for CB_GETLBTEXTLEN + 1 characters.
        std::memcpy(buf, t.c_str(), (t.size() + 1) * sizeof(WCHAR));
        return LRESULT(t.size());
    }
    default: return 0;
    }
}

} // namespace

// Integer division cuts off fractions: 50 units across give 75 pixels, and 14 units down give 182
// / 8 = 22.
int DialogUnitsToPixelsX(int units) { return (units * kBaseX) / 4; }
int DialogUnitsToPixelsY(int units) { return (units * kBaseY) / 8; }

BOOL MapDialogRect(HWND, RECT *rect)
{
    if (!rect)
        return FALSE;
    rect->left = DialogUnitsToPixelsX(rect->left);
    rect->right = DialogUnitsToPixelsX(rect->right);
    rect->top = DialogUnitsToPixelsY(rect->top);
    rect->bottom = DialogUnitsToPixelsY(rect->bottom);
    return TRUE;
}

// Builds the dialog's record and widget, then a record and widget for each template control in
// order, and sends WM_INITDIALOG last. The caller ends the returned handle with DestroyWindow.
HWND CreateDialogIndirectParamW(const DialogTemplate &tpl, HWND parent, DLGPROC proc, LPARAM initParam)
{
    QWidget *parentWidget = Live(parent) ? parent->widget.data() : nullptr;
    auto *dlg = new WindowRecord;
    dlg->isDialog = true;
    dlg->style = tpl.style;
    dlg->parent = Live(parent);
    auto *widget = new QWidget(parentWidget);
    QFont font = widget->font();
    font.setPointSize(tpl.pointSize);
    widget->setFont(font);
    widget->resize(DialogUnitsToPixelsX(tpl.cx), DialogUnitsToPixelsY(tpl.cy));
    dlg->widget = widget;
    g_windows.insert(dlg);
    HWND previous = nullptr;
    for (const ControlTemplate &c : tpl.controls) {
        auto *rec = new WindowRecord;
        rec->kind = c.kind;
        rec->id = c.id;
        rec->style = c.style;
        rec->parent = dlg;
        rec->text = c.text;
        g_windows.insert(rec);
        rec->widget = MakeControl(rec, c, widget);
        // The buddy is the control listed just before the up-down, so template order matters; an
        // up-down that comes first gets none.
        if (c.kind == ControlKind::UpDown && (c.style & UDS_AUTOBUDDY))
            rec->buddy = previous;
        dlg->children.push_back(rec);
        previous = rec;
    }
    // Shown once the controls exist, since a child added to an already visible widget would stay
    // hidden. A dialog without a parent waits for ShowWindow().
    if (parentWidget)
        widget->show();
    // Set this late so that nothing sent while the controls are built reaches the procedure ahead
    // of WM_INITDIALOG.
    dlg->proc = proc;
    if (proc) {
        HWND focus = dlg->children.empty() ? nullptr : dlg->children.front();
        proc(dlg, WM_INITDIALOG, reinterpret_cast<WPARAM>(focus), initParam);
    }
    // The procedure may have destroyed the dialog during WM_INITDIALOG; the caller then gets null
    // instead of a dangling handle.
    return Live(dlg);
}

HWND CreateDialogParamW(HINSTANCE instance, int templateId, HWND parent, DLGPROC proc, LPARAM initParam)
{
    auto tpl = LoadDialogTemplate(instance, templateId);
    if (!tpl)
        return nullptr;
    return CreateDialogIndirectParamW(*tpl, parent, proc, initParam);
}

// Gives a Qt widget a handle, so that it can serve as parent or owner. Asking again for the same
// widget returns the same handle. A new record counts as a dialog without a procedure, so messages
// other than the text ones get 0.
HWND WindowFromWidget(QWidget *widget)
{
    if (!widget)
        return nullptr;
    for (HWND w : g_windows)
        if (w->widget == widget)
            return w;
    auto *rec = new WindowRecord;
    rec->widget = widget;
    rec->ownsWidget = false;
    rec->isDialog = true;
    g_windows.insert(rec);
    // The record of a widget that is not ours lives as long as the widget does.
    rec->forgetWithWidget = QObject::connect(widget, &QObject::destroyed, [rec] { ForgetForeignWindow(rec); });
    return rec;
}

QWidget *WidgetOf(HWND window) { return Live(window) ? window->widget.data() : nullptr; }

// WM_DESTROY comes first, while the controls can still be read. Then the nested windows go, then
// the registry entry, and last the widget and the record.
BOOL DestroyWindow(HWND window)
{
    if (!Live(window)) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    if (window->isDialog && window->proc)
        window->proc(window, WM_DESTROY, 0, 0);
    // Windows placed in this one go with it.
    std::vector<HWND> inside;
    // Collected before anything is destroyed, because the recursive calls erase from g_windows and
    // would invalidate this loop's iterator.
    for (HWND w : g_windows)
        if (w != window && w->parent == window)
            inside.push_back(w);
    // Destroying one nested window may, through its procedure, already have destroyed another in
    // the list.
    for (HWND w : inside)
        if (Live(w))
            DestroyWindow(w);
    if (window->parent && Live(window->parent)) {
        auto &siblings = window->parent->children;
        siblings.erase(std::remove(siblings.begin(), siblings.end(), window), siblings.end());
    }
    // From here on Live() rejects the handle, so what the widget's deletion sets off is not
    // delivered to this window's procedure.
    g_windows.erase(window);
    // A foreign widget lives on, and its destroyed signal must not reach the record deleted below.
    // For an owned widget the connection is empty and this does nothing.
    QObject::disconnect(window->forgetWithWidget);
    if (window->ownsWidget && window->widget)
        delete window->widget.data();
    delete window;
    return TRUE;
}

BOOL IsWindow(HWND window) { return Live(window) ? TRUE : FALSE; }

// Text messages are answered here for dialogs and controls alike, so they are not passed on to a
// dialog's procedure. Other messages go to the procedure of a dialog or to the handler for the
// control's kind.
LRESULT SendMessageW(HWND w, UINT msg, WPARAM wp, LPARAM lp)
{
    if (!Live(w)) {
        SetLastError(ERROR_INVALID_HANDLE);
        return 0;
    }
    switch (msg) {
    case WM_SETTEXT:
        w->text = lp ? std::u16string(reinterpret_cast<LPCWSTR>(lp)) : std::u16string();
        ApplyText(w);
        return TRUE;
    case WM_GETTEXT: return CopyText(w->text, reinterpret_cast<LPWSTR>(lp), int(wp));
    case WM_GETTEXTLENGTH: return LRESULT(w->text.size());
    default: break;
    }
    if (w->isDialog)
        return w->proc ? w->proc(w, msg, wp, lp) : 0;
    switch (w->kind) {
    case ControlKind::CheckBox:
    case ControlKind::PushButton: {
        QAbstractButton *b = Button(w);
        if (msg == BM_GETCHECK)
            return b->isChecked() ? BST_CHECKED : BST_UNCHECKED;
        if (msg == BM_SETCHECK) {
            Guard g(w);
            b->setChecked(wp == BST_CHECKED);
            return 0;
        }
        // Acts like a click by the user, BN_CLICKED included, so the dialog's procedure runs
        // before this returns.
        if (msg == BM_CLICK) {
            b->click();
            return 0;
        }
        return 0;
    }
    case ControlKind::ComboBox: return ComboMessage(w, msg, wp, lp);
    case ControlKind::Trackbar: return TrackbarMessage(w, msg, wp, lp);
    case ControlKind::UpDown: return UpDownMessage(w, msg, wp, lp);
    default: return 0;
    }
}

// With repeated ids the first control in template order wins. Controls of nested dialogs are not
// found.
HWND GetDlgItem(HWND dialog, int id)
{
    if (!Live(dialog))
        return nullptr;
    for (HWND c : dialog->children)
        if (c->id == id)
            return c;
    return nullptr;
}

LRESULT SendDlgItemMessageW(HWND dialog, int id, UINT message, WPARAM wParam, LPARAM lParam)
{
    HWND item = GetDlgItem(dialog, id);
    return item ? SendMessageW(item, message, wParam, lParam) : 0;
}

int GetDlgCtrlID(HWND window) { return Live(window) ? window->id : 0; }
HWND GetParent(HWND window) { return Live(window) ? window->parent : nullptr; }

BOOL SetWindowTextW(HWND window, LPCWSTR text)
{
    return Live(window) ? BOOL(SendMessageW(window, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text))) : FALSE;
}

int GetWindowTextW(HWND window, LPWSTR text, int cch)
{
    return Live(window) ? int(SendMessageW(window, WM_GETTEXT, WPARAM(cch), reinterpret_cast<LPARAM>(text))) : 0;
}

BOOL SetDlgItemTextW(HWND dialog, int id, LPCWSTR text)
{
    HWND item = GetDlgItem(dialog, id);
    return item ? SetWindowTextW(item, text) : FALSE;
}

UINT GetDlgItemTextW(HWND dialog, int id, LPWSTR text, int cch)
{
    HWND item = GetDlgItem(dialog, id);
    if (!item) {
        // A missing control still leaves the caller with a terminated, empty string.
        if (text && cch > 0)
            text[0] = 0;
        return 0;
    }
    return UINT(GetWindowTextW(item, text, cch));
}

BOOL SetDlgItemInt(HWND dialog, int id, UINT value, BOOL bSigned)
{
    // The same bits read in two ways: 0xFFFFFFFF becomes "-1" when signed and "4294967295" when
    // not.
    std::u16string t = bSigned ? FormatWideString(u"%d", int(value)) : FormatWideString(u"%u", value);
    return SetDlgItemTextW(dialog, id, t.c_str());
}

// Accepts leading spaces, a minus sign if bSigned, digits and trailing spaces, and nothing else.
// As 0 is also a valid number, only *translated tells a failure from a zero.
UINT GetDlgItemInt(HWND dialog, int id, BOOL *translated, BOOL bSigned)
{
    if (translated)
        *translated = FALSE;
    HWND item = GetDlgItem(dialog, id);
    if (!item)
        return 0;
    std::string t = ToUtf8(item->text);
    std::size_t i = 0;
    while (i < t.size() && t[i] == ' ')
        ++i;
    bool negative = false;
    if (bSigned && i < t.size() && t[i] == '-') {
        negative = true;
        ++i;
    }
    if (i >= t.size() || t[i] < '0' || t[i] > '9')
        return 0;
    unsigned long long v = 0;
    for (; i < t.size() && t[i] >= '0' && t[i] <= '9'; ++i) {
        v = v * 10 + unsigned(t[i] - '0');
        // Tested after each digit, so v stays far below the 64-bit limit however long the text is.
        if (v > 0xFFFFFFFFull)
            return 0;
    }
    while (i < t.size() && t[i] == ' ')
        ++i;
    if (i != t.size())
        return 0;
    if (translated)
        *translated = TRUE;
    // With bSigned, " -12 " gives v = 12 and returns 4294967284, which is -12 again once cast to
    // int.
    return negative ? UINT(-static_cast<long long>(v)) : UINT(v);
}

BOOL CheckDlgButton(HWND dialog, int id, UINT check)
{
    HWND item = GetDlgItem(dialog, id);
    if (!item)
        return FALSE;
    SendMessageW(item, BM_SETCHECK, check, 0);
    return TRUE;
}

UINT IsDlgButtonChecked(HWND dialog, int id)
{
    HWND item = GetDlgItem(dialog, id);
    return item ? UINT(SendMessageW(item, BM_GETCHECK, 0, 0)) : 0;
}

BOOL ShowWindow(HWND window, int command)
{
    QWidget *w = WidgetOf(window);
    if (!w)
        return FALSE;
    // isVisible() is also false while a parent is hidden, so the result tells whether the window
    // was effectively shown.
    BOOL was = w->isVisible();
    w->setVisible(command != SW_HIDE);
    return was;
}

BOOL IsWindowVisible(HWND window)
{
    QWidget *w = WidgetOf(window);
    return w && w->isVisible();
}

BOOL MoveWindow(HWND window, int x, int y, int width, int height, BOOL)
{
    QWidget *w = WidgetOf(window);
    if (!w)
        return FALSE;
    w->setGeometry(x, y, width, height);
    return TRUE;
}

BOOL GetWindowRect(HWND window, RECT *rect)
{
    QWidget *w = WidgetOf(window);
    if (!w || !rect)
        return FALSE;
    // RECT's right and bottom are exclusive, so the size is added: left 10 and width 30 give 40,
    // where QRect::right() would say 39.
    QRect g = w->geometry();
    *rect = {g.left(), g.top(), g.left() + g.width(), g.top() + g.height()};
    return TRUE;
}

BOOL InvalidateRect(HWND window, const RECT *rect, BOOL)
{
    QWidget *w = WidgetOf(window);
    if (!w)
        return FALSE;
    if (rect)
        w->update(QRect(rect->left, rect->top, rect->right - rect->left, rect->bottom - rect->top));
    else
        w->update();
    return TRUE;
}

BOOL UpdateWindow(HWND window)
{
    QWidget *w = WidgetOf(window);
    if (!w)
        return FALSE;
    // repaint() paints before it returns, while InvalidateRect() only schedules painting through
    // update().
    w->repaint();
    return TRUE;
}

LONG_PTR SetWindowLongPtrW(HWND window, int index, LONG_PTR value)
{
    if (!Live(window))
        return 0;
    // Three slots exist; another index stores nothing and returns 0.
    LONG_PTR *slot = index == DWLP_USER ? &window->user : index == GWLP_USERDATA ? &window->userData
                     : index == DWLP_MSGRESULT ? &window->msgResult : nullptr;
    if (!slot)
        return 0;
    LONG_PTR old = *slot;
    *slot = value;
    return old;
}

LONG_PTR GetWindowLongPtrW(HWND window, int index)
{
    if (!Live(window))
        return 0;
    return index == DWLP_USER ? window->user : index == GWLP_USERDATA ? window->userData
           : index == DWLP_MSGRESULT ? window->msgResult : 0;
}

BOOL InitCommonControlsEx(const INITCOMMONCONTROLSEX *init)
{
    return init && init->dwSize == sizeof(INITCOMMONCONTROLSEX) ? TRUE : FALSE;
}

HBRUSH CreateSolidBrush(COLORREF color)
{
    auto *b = new GdiObject{GdiObject::Brush, color & 0xFFFFFF, false};
    g_objects.insert(b);
    return b;
}

// Style and width are ignored: a pen is just a colour, and Rectangle() draws its outline one pixel
// wide.
HPEN CreatePen(int, int, COLORREF color)
{
    auto *p = new GdiObject{GdiObject::Pen, color & 0xFFFFFF, false};
    g_objects.insert(p);
    return p;
}

BOOL DeleteObject(HGDIOBJ object)
{
    if (!object)
        return FALSE;
    // Stock objects are statics, so deleting one reports success and changes nothing.
    if (IsStock(object))
        return TRUE;
    if (!g_objects.erase(object))
        return FALSE;
    delete object;
    return TRUE;
}

HGDIOBJ GetStockObject(int which)
{
    switch (which) {
    case WHITE_BRUSH: return &g_whiteBrush;
    case BLACK_BRUSH: return &g_blackBrush;
    case NULL_BRUSH: return &g_nullBrush;
    case BLACK_PEN: return &g_blackPen;
    case DC_BRUSH: return &g_dcBrush;
    case DC_PEN: return &g_dcPen;
    default: return nullptr;
    }
}

// The object's kind decides whether it replaces the pen or the brush. The previous object is
// returned so that the caller can select it back; null means a rejected call or a slot that was
// empty.
HGDIOBJ SelectObject(HDC dc, HGDIOBJ object)
{
    if (!dc || !object || !(IsStock(object) || g_objects.count(object)))
        return nullptr;
    bool pen = object->kind == GdiObject::Pen || object->kind == GdiObject::DcPen;
    HGDIOBJ &slot = pen ? dc->pen : dc->brush;
    HGDIOBJ old = slot;
    slot = object;
    return old;
}

namespace {
// Stores one of a device context's colours; the previous one, or CLR_INVALID without a context.
COLORREF ExchangeColor(HDC dc, COLORREF DeviceContext::*field, COLORREF color)
{
    if (!dc)
        return CLR_INVALID;
    COLORREF old = dc->*field;
    // Cut to 24 bits, so a stored colour cannot be mistaken for CLR_INVALID.
    dc->*field = color & 0xFFFFFF;
    return old;
}
} // namespace

COLORREF SetDCBrushColor(HDC dc, COLORREF color) { return ExchangeColor(dc, &DeviceContext::dcBrush, color); }

COLORREF SetDCPenColor(HDC dc, COLORREF color) { return ExchangeColor(dc, &DeviceContext::dcPen, color); }

COLORREF GetDCBrushColor(HDC dc) { return dc ? dc->dcBrush : CLR_INVALID; }

COLORREF SetBkColor(HDC dc, COLORREF color) { return ExchangeColor(dc, &DeviceContext::bk, color); }

COLORREF GetBkColor(HDC dc) { return dc ? dc->bk : CLR_INVALID; }

COLORREF SetTextColor(HDC dc, COLORREF color) { return ExchangeColor(dc, &DeviceContext::text, color); }

BOOL Rectangle(HDC dc, int left, int top, int right, int bottom)
{
    if (!dc || !dc->painter || right <= left || bottom <= top)
        return FALSE;
    QRect r(left, top, right - left, bottom - top);
    FillDcRect(dc, r, dc->brush);
    if (dc->pen) {
        COLORREF c = dc->pen->kind == GdiObject::DcPen ? dc->dcPen : dc->pen->color;
        dc->painter->setPen(QPen(ToQColor(c), 1));
        dc->painter->setBrush(Qt::NoBrush);
        // With a one-pixel pen drawRect() covers one pixel more than the given size, so the - 1
        // keeps the outline inside the exclusive edges: left 0 and right 10 paint columns 0 to 9.
        dc->painter->drawRect(QRect(left, top, right - left - 1, bottom - top - 1));
    }
    return TRUE;
}

int FillRect(HDC dc, const RECT *rect, HBRUSH brush)
{
    if (!dc || !rect || !brush)
        return 0;
    FillDcRect(dc, QRect(rect->left, rect->top, rect->right - rect->left, rect->bottom - rect->top), brush);
    // Also returned when the brush paints nothing, as with the null brush.
    return 1;
}

int DrawTextW(HDC dc, LPCWSTR text, int count, RECT *rect, UINT format)
{
    if (!dc || !dc->painter || !text || !rect)
        return 0;
    // A negative count means zero-terminated text; otherwise exactly count characters are taken.
    std::u16string t = count < 0 ? std::u16string(text) : std::u16string(text, std::size_t(count));
    int flags = (format & DT_RIGHT) ? Qt::AlignRight : (format & DT_CENTER) ? Qt::AlignHCenter : Qt::AlignLeft;
    flags |= (format & DT_VCENTER) ? Qt::AlignVCenter : Qt::AlignTop;
    QString s = (format & DT_NOPREFIX) ? ToQString(t) : WithoutMnemonic(t);
    dc->painter->setPen(ToQColor(dc->text));
    QRect r(rect->left, rect->top, rect->right - rect->left, rect->bottom - rect->top);
    dc->painter->drawText(r, flags | ((format & DT_SINGLELINE) ? Qt::TextSingleLine : 0), s);
    // This is the height of the rectangle, not of the drawn text.
    return r.height();
}

BOOL DrawFocusRect(HDC dc, const RECT *rect)
{
    if (!dc || !dc->painter || !rect)
        return FALSE;
    dc->painter->setPen(QPen(Qt::black, 1, Qt::DotLine));
    dc->painter->setBrush(Qt::NoBrush);
    dc->painter->drawRect(QRect(rect->left, rect->top, rect->right - rect->left - 1, rect->bottom - rect->top - 1));
    return TRUE;
}

// Only a solid brush has a colour of its own; the null brush has none, and that of the DC brush
// depends on a context.
COLORREF BrushColor(HBRUSH brush)
{
    if (!brush || (brush->kind != GdiObject::Brush))
        return CLR_INVALID;
    return brush->color;
}

} // namespace win32

namespace win32 {

// Starts without painter, brush or pen: colours can be set and read back, but drawing calls paint
// nothing. The caller releases it with DestroyWindowlessDC().
HDC CreateWindowlessDC() { return new DeviceContext; }
void DestroyWindowlessDC(HDC dc) { delete dc; }

} // namespace win32
