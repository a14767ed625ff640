// The distance panel (points from the gauges or from the picture, their distances, angles
// and the circle through them), the manual zero of the gauges and the radius/diameter
// switch of the D caption. Main thread only.
#include "common/Variabili.h"
#include "forms/NumberText.h"
#include "video/Instruments.h"
#include "video/VideoView.h"
#include "windows/main/main.h"

#include <QActionGroup>
#include <QFrame>
#include <QLineEdit>
#include <QMouseEvent>
#include <cmath>

namespace {

// The panel's numbers: 5 significant digits, 3 decimals, the locale's separator.
QString distanceText(double value) { return forms::FormatFixed(value, 5, 3, forms::LocaleDecimalSeparator()); }

// Radians to degrees as the panel has always turned them.
constexpr double RadiansPerDegree = 0.01745;

// Slope angle of the segment in degrees, as the arctangent of the L difference over the D
// difference. Swapping the two ends changes both signs and gives the same angle, so the order of
// the points does not matter. From (0, 0) to (10, 10) the ratio is 1 and 0.7854 / 0.01745 gives
// about 45.009.
QString angleText(double dFrom, double lFrom, double dTo, double lTo)
{
    // The exact comparison keeps a zero divisor out of the quotient below; two points with the
    // same D read "@ 0".
    if (dFrom == dTo) return QStringLiteral("@ 0");
    return QStringLiteral("@ ") + distanceText(std::atan((lFrom - lTo) / (dFrom - dTo)) / RadiansPerDegree);
}

// Straight-line distance. Both D values must be radii in the unit of L, which is why
// EvaluateThreePoints halves diameters before it calls this. (10, 0) to (13, 4) gives 5.
QString distanceBetween(double d1, double l1, double d2, double l2)
{
    return QStringLiteral("Dist ") + distanceText(std::sqrt((d1 - d2) * (d1 - d2) + (l1 - l2) * (l1 - l2)));
}

// A left press and release over a label is its click.
class LabelClick : public QObject {
public:
    // The label becomes the parent and deletes this object with itself, so the caller keeps no
    // pointer to it.
    LabelClick(QWidget *label, std::function<void()> onClick) : QObject(label), onClick_(std::move(onClick))
    {
        label->installEventFilter(this);
    }
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        // The filter is installed on the label alone, so the watched object is a widget and the
        // cast holds.
        auto *w = static_cast<QWidget *>(watched);
        if (event->type() == QEvent::MouseButtonPress && static_cast<QMouseEvent *>(event)->button() == Qt::LeftButton) {
            pressed_ = true;
        } else if (event->type() == QEvent::MouseButtonRelease) {
            // A left release ends the press wherever the pointer is, but counts as a click only
            // inside the label: dragging off it cancels.
            auto *e = static_cast<QMouseEvent *>(event);
            if (e->button() == Qt::LeftButton && pressed_) {
                pressed_ = false;
                if (w->rect().contains(e->position().toPoint())) onClick_();
            }
        }
        // False passes the event on, so the label still does its own mouse handling.
        return false;
    }

private:
    std::function<void()> onClick_;
    bool pressed_ = false;
};

} // namespace

// Called at the end of buildModeControls. The gauges, VisTele, the buttons and the two menu
// actions used here must exist by then, since their pointers are dereferenced without a check.
void TFormMain::buildDistanceControls()
{
    VisDistanza = new QFrame(this);
    VisDistanza->setObjectName(QStringLiteral("VisDistanza"));
    VisDistanza->setFrameStyle(QFrame::Panel | QFrame::Raised);
    VisDistanza->setGeometry(514, 586, 348, 95);
    VisDistanza->hide();

    // Rows P1, P2, P3 and C: D, L, distance, angle (the circle row: centre D, centre L, radius).
    const int rowY[] = {2, 25, 48, 71};
    const char *rowCaptions[] = {"P1", "P2", "P3", "C"};
    for (int r = 0; r < 4; ++r) {
        auto *caption = new QLabel(QString::fromLatin1(rowCaptions[r]), VisDistanza);
        caption->setGeometry(4, rowY[r], 22, 22);
    }
    struct Cell {
        forms::Panel **label;
        const char *name;
        int row, x, width;
    };
    // Each entry holds the address of a member pointer, which the loop below fills with the new
    // label. The circle row has no fourth cell: its place, from x 286, is taken by the OK button.
    const Cell cells[] = {
        {&LblP1d, "LblP1d", 0, 26, 68},  {&LblP1L, "LblP1L", 0, 96, 68},  {&LblD1, "LblD1", 0, 166, 86},
        {&LblA1, "LblA1", 0, 254, 90},   {&LblP2d, "LblP2d", 1, 26, 68},  {&LblP2L, "LblP2L", 1, 96, 68},
        {&LblD2, "LblD2", 1, 166, 86},   {&LblA2, "LblA2", 1, 254, 90},   {&LblP3D, "LblP3D", 2, 26, 68},
        {&LblP3L, "LblP3L", 2, 96, 68},  {&LblD3, "LblD3", 2, 166, 86},   {&LblA3, "LblA3", 2, 254, 90},
        {&LblC1d, "LblC1d", 3, 26, 68},  {&LblC1L, "LblC1L", 3, 96, 68},  {&LblRaggio, "LblRaggio", 3, 166, 86},
    };
    for (const Cell &c : cells) {
        *c.label = new forms::Panel(VisDistanza);
        (*c.label)->setObjectName(QString::fromLatin1(c.name));
        (*c.label)->setFrameStyle(QFrame::NoFrame);
        (*c.label)->setGeometry(c.x, rowY[c.row], c.width, 22);
    }
    CmdPOk = new forms::SpeedButton(VisDistanza);
    CmdPOk->setText(QStringLiteral("OK"));
    CmdPOk->setGeometry(286, 71, 58, 22);
    CmdPOk->onClick = [this] { CmdPOkClick(); };

    // The drop-down of CmdDistanza: the two modes as radio items, the tool mode ticked.
    MenuDistanza = new QMenu(this);
    // Both actions leave MenuTabella, so the drop-down is where they are offered; removeAction
    // does not delete them.
    for (QAction *a : {DistUte, DistPreset}) {
        if (MenuTabella) MenuTabella->removeAction(a);
        MenuDistanza->addAction(a);
        a->setCheckable(true);
    }
    auto *modes = new QActionGroup(MenuDistanza);
    modes->setExclusive(true);
    modes->addAction(DistUte);
    modes->addAction(DistPreset);
    DistUte->setChecked(true);
    // The signal triggered is not emitted by setChecked, so the initial tick above does not open
    // the panel. It does fire when the ticked item is chosen again, which restarts the
    // measurement.
    connect(DistUte, &QAction::triggered, this, [this] { DistUteClick(); });
    connect(DistPreset, &QAction::triggered, this, [this] { DistPresetClick(); });
    CmdDistanza->setMenu(MenuDistanza);
    // The arrow opens the menu while the body of the button still runs CmdDistanzaClick.
    CmdDistanza->setPopupMode(QToolButton::MenuButtonPopup);
    CmdDistanza->onClick = [this] { CmdDistanzaClick(); };

    VisTele->onClick = [this] { VisTeleClick(); };

    // The zero edits, under the gauges.
    QFont bold(QStringLiteral("Arial"));
    bold.setBold(true);
    // Each edit takes the position its gauge has at this moment; moving a gauge later does not
    // move its edit.
    const std::pair<QLineEdit **, video::TILSegmentGauge *> edits[] = {{&EditMisuraDirD, QuotaX}, {&EditMisuraDirL, QuotaY}};
    for (const auto &[edit, gauge] : edits) {
        *edit = new QLineEdit(this);
        (*edit)->setGeometry(gauge->x(), gauge->y(), 177, 24);
        (*edit)->setFont(bold);
        (*edit)->hide();
    }
    EditMisuraDirD->setObjectName(QStringLiteral("EditMisuraDirD"));
    EditMisuraDirL->setObjectName(QStringLiteral("EditMisuraDirL"));
    forms::SetKeyPressHandler(EditMisuraDirD, [this](QChar &k) { EditMisuraDirDKeyPress(k); });
    forms::SetKeyPressHandler(EditMisuraDirL, [this](QChar &k) { EditMisuraDirLKeyPress(k); });
    QuotaX->onDblClick = [this] { QuotaXDblClick(); };
    QuotaY->onDblClick = [this] { QuotaYDblClick(); };

    // Both D captions run the same handler, and LblQxClick keeps their texts equal.
    new LabelClick(LblQx, [this] { LblQxClick(); });
    new LabelClick(LblQxT, [this] { LblQxClick(); });
}

// ---- Panel buttons ----

void TFormMain::ShowDistancePanel()
{
    // Each opening, and each choice of a mode while the panel is open, starts a new measurement:
    // blank captions, no point set, point 1 next.
    TVariabili &v = Variabili;
    VisDistanza->show();
    VisDistanza->raise();
    for (forms::Panel *l : {LblP1d, LblP1L, LblD1, LblA1, LblP2d, LblP2L, LblD2, LblA2, LblP3D, LblP3L, LblD3, LblA3,
                            LblC1d, LblC1L, LblRaggio})
        l->setCaption(QString());
    // Points are counted from 1. A pixel column of -1 marks a point as not taken; the old D and L
    // values stay in their arrays but are not used until the point is taken again.
    for (std::size_t n = 1; n <= 3; ++n) {
        v.PointPixelX[n] = -1;
        v.PointPixelY[n] = -1;
    }
    v.DistancePointIndex = 1;
    const bool pictureMode = DistPreset->isChecked();
    ChangeFrameModes([pictureMode](::FrameModes &m) { m.DistancePictureMode = pictureMode; });
}

void TFormMain::CmdDistanzaClick()
{
    // The tangent clicks keep their points in the same PointPixel arrays, so their sequence is
    // reset before the panel uses them. CmdTangenzaClick hides this panel for the same reason.
    Variabili.TangentClickState = 0;
    if (!VisDistanza->isHidden()) {
        VisDistanza->hide();
        ChangeFrameModes([](::FrameModes &m) { m.DistancePictureMode = false; });
        return;
    }
    ShowDistancePanel();
}

void TFormMain::DistUteClick()
{
    // With this mode the points come from the gauges, and the OK button takes them.
    CmdPOk->show();
    ShowDistancePanel();
}

void TFormMain::DistPresetClick()
{
    // Here a click on the picture takes the point, so the OK button is not needed.
    CmdPOk->hide();
    ShowDistancePanel();
}

// ---- Taking a point ----

void TFormMain::TakeDistancePoint(double d, double l, int pixelX, int pixelY)
{
    TVariabili &v = Variabili;
    // After the third point the index stands at 4 and is brought back to 1 here. The fourth point
    // thus replaces the first, while points 2 and 3 stay and are measured against the new one.
    if (v.DistancePointIndex < 1 || v.DistancePointIndex > 3) v.DistancePointIndex = 1;
    const auto n = std::size_t(v.DistancePointIndex);
    DistancePointD[n] = d;
    DistancePointL[n] = l;
    v.PointPixelX[n] = pixelX;
    v.PointPixelY[n] = pixelY;
    // Must run before the index moves on: it reads DistancePointIndex to learn which point has
    // just been stored.
    EvaluateThreePoints();
    v.DistancePointIndex = int(n) + 1;
    ChangeFrameModes();
}

// A gauge point has no place in the picture. The 1, 1 merely passes the "greater than 0" test that
// marks a point as taken.
void TFormMain::CmdPOkClick() { TakeDistancePoint(QuotaX->value(), QuotaY->value(), 1, 1); }

void TFormMain::VisTeleClick()
{
    // The click brings no coordinates, so the position is the one VisTeleMouseMove stored last.
    const TVariabili &v = Variabili;
    if (VisDistanza->isHidden() || !DistPreset->isChecked()) return;
    // In diameter mode D is doubled, and EvaluateThreePoints halves it again after showing it.
    // Column 100 at 0.02 mm per pixel shows 2 in radius mode and 4 in diameter mode; 2 is stored
    // in both.
    const double d = MouseFrameX * v.MmPerPixelD * (v.RadiusMode ? 1 : 2);
    TakeDistancePoint(d, MouseFrameY * v.MmPerPixelL, MouseFrameX, MouseFrameY);
}

void TFormMain::EvaluateThreePoints()
{
    // Run once for each point taken. In diameter mode a second run for the same point would halve
    // its stored D again.
    TVariabili &st = Variabili;
    const int n = st.DistancePointIndex;
    if (n < 1 || n > 3) return;
    // References, not copies: the distances and the circle below must see the halved D.
    const auto &D = DistancePointD;
    const auto &L = DistancePointL;
    // 1
    forms::Panel *const pointRows[][2] = {{LblP1d, LblP1L}, {LblP2d, LblP2L}, {LblP3D, LblP3L}};
    // The captions are written before the halving, so the operator reads D in the mode that is
    // switched on.
    pointRows[n - 1][0]->setCaption(QStringLiteral("D ") + distanceText(D[std::size_t(n)]));
    pointRows[n - 1][1]->setCaption(QStringLiteral("L ") + distanceText(L[std::size_t(n)]));
    // 2: from here on the stored D values are radii.
    if (!st.RadiusMode) DistancePointD[std::size_t(n)] /= 2;
    // The pixel column is the mark of a taken point, also for points from the gauges.
    const auto set = [&](int k) { return st.PointPixelX[std::size_t(k)] > 0; };
    // 3, 4
    if (set(1) && set(2)) {
        LblD1->setCaption(distanceBetween(D[1], L[1], D[2], L[2]));
        LblA1->setCaption(angleText(D[1], L[1], D[2], L[2]));
    }
    if (set(2) && set(3)) {
        LblD2->setCaption(distanceBetween(D[2], L[2], D[3], L[3]));
        LblA2->setCaption(angleText(D[2], L[2], D[3], L[3]));
    }
    // 5
    if (set(3) && set(1)) {
        LblD3->setCaption(distanceBetween(D[1], L[1], D[3], L[3]));
        LblA3->setCaption(angleText(D[3], L[3], D[1], L[1]));
    }
    // 6
    if (!(set(1) && set(2) && set(3))) return;
    // The centre (C, E) is equally far from points 1 and 2 and from points 2 and 3, which gives
    // v*C + t*E = -u and m*C + a*E = -w. For (0, 0), (4, 0), (4, 2): m = 0, t = 0, v = -8, a = -4,
    // B = -32, u = 16, w = 4, so C = 2, E = 1 and the radius is 2.236.
    const double m = 2 * (D[2] - D[3]), t = 2 * (L[1] - L[2]), v = 2 * (D[1] - D[2]), a = 2 * (L[2] - L[3]);
    const double B = m * t - v * a;
    // B is zero when the points lie on one line or two of them coincide. There is no circle then,
    // and the captions of an earlier one are blanked.
    if (B == 0) {
        for (forms::Panel *l : {LblC1d, LblC1L, LblRaggio}) l->setCaption(QString());
        return;
    }
    const double u = D[2] * D[2] + L[2] * L[2] - D[1] * D[1] - L[1] * L[1];
    const double w = D[3] * D[3] + L[3] * L[3] - D[2] * D[2] - L[2] * L[2];
    const double C = (a * u - t * w) / B, E = (v * w - m * u) / B;
    LblC1d->setCaption(QStringLiteral("D ") + distanceText(C));
    LblC1L->setCaption(QStringLiteral("L ") + distanceText(E));
    LblRaggio->setCaption(QStringLiteral("rag ") + distanceText(std::sqrt((D[1] - C) * (D[1] - C) + (L[1] - E) * (L[1] - E))));
}

// ---- Manual zero ----

void TFormMain::OpenZeroEdit(QLineEdit *edit)
{
    // Runs before the caption is read, so the test below sees what this call leaves there.
    CmdClearClick();
    const TVariabili &v = Variabili;
    // The edit opens only over text 45, shown when no machine is selected, or text 59, shown after
    // a manual zero. While a machine's name stands there, its own offsets stay in force.
    const QString shown = VisMacchina->caption();
    if (shown != v.MessageTexts[45] && shown != v.MessageTexts[59]) return;
    edit->show();
    edit->raise();
    edit->clear();
    edit->setFocus();
}

void TFormMain::QuotaXDblClick() { OpenZeroEdit(EditMisuraDirD); }
void TFormMain::QuotaYDblClick() { OpenZeroEdit(EditMisuraDirL); }

void TFormMain::ZeroEditKeyPress(QLineEdit *edit, QChar &Key, bool axisD)
{
    TVariabili &v = Variabili;
    // 1
    if (Key == QChar(27)) edit->hide();
    // 2
    if (Key == QChar(13)) {
        double x = 0;
        if (forms::TryParseTypedNumber(edit->text(), forms::LocaleDecimalSeparator(), x)) {
            // Solves (MeasuredD + OffsetD) * factor = x for the offset, the factor being doubled
            // in diameter mode. With UnitFactor 1, diameter mode, x = 50 and MeasuredD = 10 the
            // offset is 50 / 2 - 10 = 15, and 2 * (10 + 15) gives 50 back.
            if (axisD) v.OffsetD = x / (v.RadiusMode ? v.UnitFactor : 2 * v.UnitFactor) - v.MeasuredD;
            else v.OffsetL = x / v.UnitFactor - v.MeasuredL;
            VisMacchina->setCaption(v.MessageTexts[59]);
            VisMacchinaT->setCaption(v.MessageTexts[59]);
        } else {
            // A text that is no number leaves the offsets and the machine caption as they were.
            edit->setText(QStringLiteral("0"));
        }
        edit->hide();
    }
    // 3
    const bool passes = (Key >= QLatin1Char('0') && Key <= QLatin1Char('9')) || Key == QLatin1Char('-') ||
                        Key == QLatin1Char('.') || Key == QChar(8);
    // Enter and Escape end here too: they have done their work above and are not on the list, so
    // the edit is not given them as characters.
    if (!passes) Key = QChar();
}

void TFormMain::EditMisuraDirDKeyPress(QChar &Key) { ZeroEditKeyPress(EditMisuraDirD, Key, true); }
void TFormMain::EditMisuraDirLKeyPress(QChar &Key) { ZeroEditKeyPress(EditMisuraDirL, Key, false); }

// ---- Radius or diameter ----

void TFormMain::LblQxClick()
{
    // The stored distance points and OffsetD are in radius terms in either mode, so switching
    // needs no conversion of them. Captions already written in the panel keep their numbers.
    TVariabili &v = Variabili;
    if (v.RadiusMode) {
        LblQx->setCaption(QStringLiteral("D"));
        v.RadiusMode = false;
    } else {
        LblQx->setCaption(QStringLiteral("R"));
        v.RadiusMode = true;
    }
    LblQxT->setCaption(LblQx->caption());
    ChangeFrameModes();
}
