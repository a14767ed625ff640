#include "cnc/CncTemplate.h"

#include "forms/NumberText.h"
#include "records/ToolTree.h"

#include <algorithm>

namespace {

// Marker characters (the same byte values in Windows-1252).
constexpr char16_t MarkComma = u'\u00EB';        // ë
constexpr char16_t MarkDecimals = u'\u00EA';     // ê
constexpr char16_t MarkAllOnly = u'\u00E5';      // å
constexpr char16_t MarkMergeTail = u'\u00F9';    // ù
constexpr char16_t MarkMergeHere = u'\u00B0';    // °
constexpr char16_t MarkPrevTool = u'\u00A3';     // £
constexpr char16_t MarkPadAfter = u'\u00E4';     // ä
constexpr char16_t MarkPadBefore = u'\u00E0';    // à
constexpr char16_t MarkNextFilled = u'\u00E7';   // ç
constexpr char16_t MarkTool = u'^';
constexpr char16_t MarkToolZero = u'\u00FC';     // ü
constexpr char16_t MarkSlot = u'@';
constexpr char16_t MarkToolD = u'\u00E9';        // é
constexpr char16_t MarkToolL = u'\u00E2';        // â
constexpr char16_t MarkD = u'&';
constexpr char16_t MarkSignD = u'!';
constexpr char16_t MarkL = u'\u00C7';            // Ç
constexpr char16_t MarkSignL = u'\u00EC';        // ì
constexpr char16_t MarkComment = u'|';
constexpr char16_t MarkFifthLine = u'\u00EE';    // î
constexpr char16_t MarkSameTool = u'?';
constexpr char16_t MarkSameToolNext = u'\u00E8'; // è
constexpr char16_t MarkHasData = u'\u00EF';      // ï

// A line holding none of these goes straight out (§ counts, and stays in the text).
const QString ProcessedMarks = QString::fromUtf16(u"@?^\u00FC\u00A3&\u00C7|\u00E9\u00E2\u00E4\u00E0\u00E5\u00E7"
                                                  u"\u00EA\u00E8\u00EF\u00EE\u00F9\u00A7\u00B0");

bool holdsAnyMark(const QString &J)
{
    return std::any_of(J.begin(), J.end(), [](QChar c) { return ProcessedMarks.contains(c); });
}

// The n characters after the marker at pos, when they are all digits.
bool argument(const QString &J, int pos, int n, int &value)
{
    if (pos + n >= J.size()) return false;
    int v = 0;
    for (int k = 1; k <= n; ++k) {
        const QChar c = J[pos + k];
        if (c < u'0' || c > u'9') return false;
        v = v * 10 + (c.unicode() - u'0');
    }
    value = v;
    return true;
}

// The argument of a marker that needs a value: a number that is not all digits counts as 0
// and the characters stay in the line. Returns how many characters the marker takes.
int argumentOrZero(const QString &J, int pos, int n, int &value)
{
    if (argument(J, pos, n, value)) return n + 1;
    value = 0;
    return 1;
}

double numberOrZero(const QString &text, bool &converts)
{
    double v = 0;
    converts = forms::TryParseNumber(text, v);
    return converts ? v : 0.0;
}

QString withSign(double value, const QString &text)
{
    return value >= 0 ? QStringLiteral("+") + text : text + QLatin1Char(' ');
}

} // namespace

CncTemplateEngine::CncTemplateEngine(forms::LineList &CncDef, forms::LineList &CncFile,
                                     const forms::LineList &TempLista, bool &CncSendEnabled, Output output)
    : def_(CncDef), file_(CncFile), blocks_(TempLista), sendEnabled_(CncSendEnabled), out_(std::move(output))
{
}

QString CncTemplateEngine::BlankFill(const QString &number, int width, bool before)
{
    if (width <= 0 || width < number.size()) return number;
    const QString blanks(width + 1 - number.size(), QLatin1Char(' '));
    return before ? blanks + number : number + blanks;
}

QString CncTemplateEngine::ZeroFill(const QString &number, int digits)
{
    return number.size() >= digits ? number : QString(digits - number.size(), QLatin1Char('0')) + number;
}

bool CncTemplateEngine::slotEmpty(int slot) const
{
    return block(6 * slot).isEmpty() && block(6 * slot + 1).isEmpty();
}

QString CncTemplateEngine::valueText(double value) const
{
    if (value == 0) value = 0;   // no "-0"
    QString t = forms::FormatFixed(value, 15, decimals_);
    if (decimalComma_) {
        const int dot = t.indexOf(QLatin1Char('.'));
        if (dot >= 0) t[dot] = QLatin1Char(',');
    }
    return t;
}

void CncTemplateEngine::replaceToolMark(QString &J, int pos)
{
    if (!slotEmpty(slot_)) lineHasData_ = true;
    QString number = toolNumber(slot_);
    if (nextToolSuffix_) {
        number += QStringLiteral(".1");
        nextToolSuffix_ = false;
    }
    dataTool_ = slot_ + 1;
    number = BlankFill(number, leftPad_, true);
    number = BlankFill(number, rightPad_, false);
    leftPad_ = rightPad_ = -1;
    J.replace(pos, 1, number);
}

// ç or ü with its digit: the tool number of the slot, zero-filled.
void CncTemplateEngine::replaceZeroFilledMark(QString &J, int pos)
{
    int n = 0;
    const int len = argumentOrZero(J, pos, 1, n);
    dataTool_ = slot_ + 1;
    J.replace(pos, len, ZeroFill(toolNumber(slot_), n));
}

bool CncTemplateEngine::skipsEmptySlot() const
{
    return Range != CncRange::All && slotEmpty(slot_);
}

// An empty slot outside RadioTutto: nothing is sent; without collecting, the template line
// goes and the next one takes its place. True when it went.
bool CncTemplateEngine::dropEmptySlot(QString &J, bool sameToolMarks, bool markSetsFlags)
{
    sendEnabled_ = false;
    if (sameToolMarks) {
        if (int q = J.indexOf(QChar(MarkSameTool)); q >= 0) {
            J.remove(q, 1);
            --slot_;
        }
        if (int q = J.indexOf(QChar(MarkSameToolNext)); q >= 0) {
            J.remove(q, 1);
            --slot_;
            if (markSetsFlags) nextToolSuffix_ = negateNextL_ = true;
        }
    }
    if (CollectOutput) return false;
    def_.remove(lineIndex_);
    ++slot_;
    return true;
}

CncTemplateEngine::StepResult CncTemplateEngine::decimalComma(QString &J)
{
    if (int p = J.indexOf(QChar(MarkComma)); p >= 0) {
        J.remove(p, 1);
        decimalComma_ = true;
    }
    return {};
}

CncTemplateEngine::StepResult CncTemplateEngine::plainLine(QString &J)
{
    if (!holdsAnyMark(J)) return LineOutcome::Done;
    return {};
}

CncTemplateEngine::StepResult CncTemplateEngine::decimals(QString &J)
{
    if (int p = J.indexOf(QChar(MarkDecimals)); p >= 0) {
        int d = 0;
        if (argument(J, p, 1, d)) {
            decimals_ = d;
            J.remove(p, 2);
        } else {
            J.remove(p, 1);
        }
    }
    return {};
}

CncTemplateEngine::StepResult CncTemplateEngine::allRangeOnly(QString &J)
{
    if (int p = J.indexOf(QChar(MarkAllOnly)); p >= 0) {
        J.remove(p, 1);
        if (Range != CncRange::All) sendEnabled_ = false;
    }
    return {};
}

// The tail of the merge file's line, kept for the lines that follow.
CncTemplateEngine::StepResult CncTemplateEngine::mergeTail(QString &J)
{
    if (int p = J.indexOf(QChar(MarkMergeTail)); p >= 0) {
        int nn = 0;
        if (argument(J, p, 2, nn)) {
            mergeTail_ = file_.line(lineIndex_).mid(std::max(nn, 1) - 1);
            J.remove(p, 3);
        } else {
            J.remove(p, 1);
        }
    }
    return {};
}

CncTemplateEngine::StepResult CncTemplateEngine::mergeTailHere(QString &J)
{
    if (int p = J.indexOf(QChar(MarkMergeHere)); p >= 0) {
        if (Range == CncRange::Preset) {
            // An è in the part replaced is put back after the tail.
            const bool keepMark = J.indexOf(QChar(MarkSameToolNext), p) >= 0;
            J = J.left(p) + mergeTail_ + (keepMark ? QString(QChar(MarkSameToolNext)) : QString());
        } else {
            J.remove(p, 1);
        }
    }
    return {};
}

CncTemplateEngine::StepResult CncTemplateEngine::previousTool(QString &J)
{
    if (int p = J.indexOf(QChar(MarkPrevTool)); p >= 0) {
        J.remove(p, 1);
        --slot_;
    }
    return {};
}

CncTemplateEngine::StepResult CncTemplateEngine::toolNumberWidths(QString &J)
{
    if (J.contains(QChar(MarkTool))) takeWidths(J);
    return {};
}

// The line waits for a filled slot.
CncTemplateEngine::StepResult CncTemplateEngine::nextFilledSlot(QString &J)
{
    if (int p = J.indexOf(QChar(MarkNextFilled)); p >= 0) {
        if (slotEmpty(slot_)) return LineOutcome::Retry;
        replaceZeroFilledMark(J, p);
    }
    return {};
}

CncTemplateEngine::StepResult CncTemplateEngine::toolNumberMark(QString &J)
{
    if (int p = J.indexOf(QChar(MarkTool)); p >= 0) {
        if (skipsEmptySlot()) {
            if (dropEmptySlot(J, true, false)) return LineOutcome::Dropped;
        } else {
            replaceToolMark(J, p);
        }
    }
    return {};
}

CncTemplateEngine::StepResult CncTemplateEngine::zeroToolNumber(QString &J)
{
    if (int p = J.indexOf(QChar(MarkToolZero)); p >= 0) {
        if (skipsEmptySlot()) {
            if (dropEmptySlot(J, true, true)) return LineOutcome::Dropped;
        } else {
            replaceZeroFilledMark(J, p);
        }
    }
    return {};
}

// The slot's data without a number.
CncTemplateEngine::StepResult CncTemplateEngine::slotData(QString &J)
{
    if (int p = J.indexOf(QChar(MarkSlot)); p >= 0) {
        if (skipsEmptySlot()) {
            if (dropEmptySlot(J, false, false)) return LineOutcome::Dropped;
        } else {
            dataTool_ = slot_ + 1;
            J.remove(p, 1);
        }
    }
    return {};
}

// Up to three more tool numbers; a further ü gives the zero-filled number as the first did.
CncTemplateEngine::StepResult CncTemplateEngine::furtherToolNumbers(QString &J)
{
    for (int k = 0; k < 3; ++k) {
        if (int p = J.indexOf(QChar(MarkTool)); p >= 0) {
            replaceToolMark(J, p);
        } else if (int q = J.indexOf(QChar(MarkToolZero)); q >= 0) {
            replaceZeroFilledMark(J, q);
        } else {
            break;
        }
    }
    return {};
}

CncTemplateEngine::StepResult CncTemplateEngine::valuesByToolNumber(QString &J)
{
    for (auto [mark, offset] : {std::pair{MarkToolD, 0}, std::pair{MarkToolL, 1}}) {
        const int p = J.indexOf(QChar(mark));
        if (p < 0) continue;
        int nnn = 0;
        const int len = argumentOrZero(J, p, 3, nnn);
        dataTool_ = nnn;
        bool converts = false;
        J.replace(p, len, valueText(numberOrZero(block(6 * (nnn - 1) + offset), converts)));
    }
    return {};
}

CncTemplateEngine::StepResult CncTemplateEngine::takeWidths(QString &J)
{
    for (auto [mark, width] : {std::pair{MarkPadAfter, &rightPad_}, std::pair{MarkPadBefore, &leftPad_}}) {
        const int p = J.indexOf(QChar(mark));
        if (p < 0) continue;
        int nn = 0;
        if (argument(J, p, 2, nn)) {
            *width = nn;
            J.remove(p, 3);
        } else {
            J.remove(p, 1);
        }
    }
    return {};
}

// D of the line's tool.
CncTemplateEngine::StepResult CncTemplateEngine::valueD(QString &J)
{
    if (J.contains(QChar(MarkD))) {
        bool converts = false;
        const double v = numberOrZero(block(6 * (dataTool_ - 1)), converts);
        if (converts) lineHasData_ = true;
        QString t = BlankFill(BlankFill(valueText(v), leftPad_, true), rightPad_, false);
        leftPad_ = rightPad_ = -1;
        if (int q = J.indexOf(QChar(MarkSignD)); q >= 0) {
            J.remove(q, 1);
            t = withSign(v, t);
        }
        J.replace(J.indexOf(QChar(MarkD)), 1, t);
    }
    return {};
}

// L of the line's tool; the widths stay.
CncTemplateEngine::StepResult CncTemplateEngine::valueL(QString &J)
{
    if (J.contains(QChar(MarkL))) {
        bool converts = false;
        double v = numberOrZero(block(6 * (dataTool_ - 1) + 1), converts);
        if (converts) lineHasData_ = true;
        if (negateNextL_) {
            v = -v;
            negateNextL_ = false;
        }
        QString t = BlankFill(BlankFill(valueText(v), leftPad_, true), rightPad_, false);
        if (int q = J.indexOf(QChar(MarkSignL)); q >= 0) {
            J.remove(q, 1);
            t = withSign(v, t);
        }
        J.replace(J.indexOf(QChar(MarkL)), 1, t);
    }
    return {};
}

// The comment in a fixed width.
CncTemplateEngine::StepResult CncTemplateEngine::comment(QString &J)
{
    if (int p = J.indexOf(QChar(MarkComment)); p >= 0) {
        int nn = 0;
        const int len = argumentOrZero(J, p, 2, nn);
        J.replace(p, len, block(6 * (dataTool_ - 1) + 2).left(nn).leftJustified(nn, QLatin1Char(' ')));
    }
    return {};
}

// The last word of the block's fifth line.
CncTemplateEngine::StepResult CncTemplateEngine::fifthLine(QString &J)
{
    if (int p = J.indexOf(QChar(MarkFifthLine)); p >= 0) {
        int nn = 0;
        const int len = argumentOrZero(J, p, 2, nn);
        QString t = LastWord(block(6 * (dataTool_ - 1) + 4));
        if (t.isEmpty()) lineHasData_ = false;
        if (nn > 0) t = BlankFill(t, nn, false);
        J.replace(p, len, t);
    }
    return {};
}

// The next line keeps this line's tool.
CncTemplateEngine::StepResult CncTemplateEngine::sameTool(QString &J)
{
    if (int p = J.indexOf(QChar(MarkSameTool)); p >= 0) {
        J.remove(p, 1);
        --slot_;
    }
    return {};
}

// As ?, and the next tool number gets ".1" and the next L is negated.
CncTemplateEngine::StepResult CncTemplateEngine::sameToolNext(QString &J)
{
    if (int p = J.indexOf(QChar(MarkSameToolNext)); p >= 0) {
        J.remove(p, 1);
        --slot_;
        nextToolSuffix_ = negateNextL_ = true;
    }
    return {};
}

CncTemplateEngine::StepResult CncTemplateEngine::hasData(QString &J)
{
    if (int p = J.indexOf(QChar(MarkHasData)); p >= 0) J.replace(p, 1, lineHasData_ ? QStringLiteral("1") : QStringLiteral("0"));
    return {};
}

CncTemplateEngine::LineOutcome CncTemplateEngine::processLine(QString &J)
{
    static constexpr Step Steps[] = {
        &CncTemplateEngine::decimalComma,
        &CncTemplateEngine::plainLine,
        &CncTemplateEngine::decimals,
        &CncTemplateEngine::allRangeOnly,
        &CncTemplateEngine::mergeTail,
        &CncTemplateEngine::mergeTailHere,
        &CncTemplateEngine::previousTool,
        &CncTemplateEngine::toolNumberWidths,
        &CncTemplateEngine::nextFilledSlot,
        &CncTemplateEngine::toolNumberMark,
        &CncTemplateEngine::zeroToolNumber,
        &CncTemplateEngine::slotData,
        &CncTemplateEngine::furtherToolNumbers,
        &CncTemplateEngine::valuesByToolNumber,
        &CncTemplateEngine::takeWidths,
        &CncTemplateEngine::valueD,
        &CncTemplateEngine::takeWidths,
        &CncTemplateEngine::valueL,
        &CncTemplateEngine::comment,
        &CncTemplateEngine::fifthLine,
        &CncTemplateEngine::sameTool,
        &CncTemplateEngine::sameToolNext,
        &CncTemplateEngine::hasData,
    };
    for (const Step step : Steps) {
        if (const StepResult outcome = (this->*step)(J)) return *outcome;
    }
    return LineOutcome::Done;
}

void CncTemplateEngine::output(const QString &J)
{
    if (out_.showLine) out_.showLine(J);
    def_.setLine(lineIndex_, J);
    if (sendEnabled_ && lineHasData_) {
        if (Range == CncRange::Preset) file_.setLine(lineIndex_, J);
        else if (Range == CncRange::Selected) file_.add(J);
    }
    if (out_.send) {
        out_.send(Sequences.prefix);
        out_.send(J);
        out_.send(Sequences.suffix);
    }
}

CncTemplateEngine::Result CncTemplateEngine::Run()
{
    auto sendAlways = [this](const QString &text) {
        sendEnabled_ = true;
        if (out_.send) out_.send(text);
    };
    sendAlways(Sequences.start1);
    sendAlways(Sequences.start2);
    lineIndex_ = 0;
    slot_ = 0;
    decimals_ = 3;
    nextToolSuffix_ = negateNextL_ = false;
    mergeTail_.clear();

    const int blockCount = (blocks_.count() + 5) / 6;
    bool retrying = false;
    int lastRetrySlot = 0;
    while (lineIndex_ < def_.count()) {
        QString J = def_.line(lineIndex_);
        sendEnabled_ = true;
        lineHasData_ = decimalComma_ = false;
        rightPad_ = leftPad_ = dataTool_ = -1;
        const LineOutcome outcome = processLine(J);
        if (outcome == LineOutcome::Retry) {
            // The line waits for a filled slot. It goes when no filled slot can come: past
            // the last block, or when the slot did not move on (a £ takes it back).
            const int examined = slot_;
            if (examined >= blockCount || (retrying && examined <= lastRetrySlot)) {
                def_.remove(lineIndex_);
                slot_ = examined + 1;
                retrying = false;
            } else {
                retrying = true;
                lastRetrySlot = examined;
                slot_ = examined + 1;
            }
            continue;
        }
        retrying = false;
        if (outcome == LineOutcome::Dropped) continue;
        output(J);
        if (out_.lineDone && out_.lineDone()) return Result::Stopped;
        ++lineIndex_;
        ++slot_;
    }
    sendAlways(Sequences.end1);
    sendAlways(Sequences.end2);
    return Result::Completed;
}
