#pragma once
// The CNC template engine: walks a program template from its first line to its last, replaces
// the marker characters of each line by tool numbers, values and comments read from the tool
// blocks (six lines a tool: D, L, comment, three empty lines), writes each finished line back
// into the template, collects it into the output file when the range asks for it and hands
// it, between the line prefix and suffix, to the sender. The window runs it on the main
// thread; tests drive it on plain line lists.
#include "forms/LineList.h"

#include <QString>
#include <functional>
#include <optional>

// The range radio buttons: every slot (RadioTutto), merge into a chosen file (RadioPreset),
// only the lines with tool data (RadioSel).
enum class CncRange { All, Preset, Selected };

// The texts of the set-up lines +6, +7 (start), +8 (line prefix), +9 (line suffix) and
// +14, +15 (end).
struct CncSequences {
    QString start1, start2, prefix, suffix, end1, end2;
};

class CncTemplateEngine {
public:
    struct Output {
        // Every output goes here; it is meant to go out only while the send flag is set.
        std::function<void(const QString &)> send;
        // The finished line (PannelloInvio).
        std::function<void(const QString &)> showLine;
        // After each line: one pass of the message loop; true when STOP was asked for.
        std::function<bool()> lineDone;
    };
    enum class Result { Completed, Stopped };

    // CncDef: the template, processed in place; CncFile: the merge file or the collected
    // lines; TempLista: the tool blocks; CncSendEnabled: the send flag the sender reads.
    CncTemplateEngine(forms::LineList &CncDef, forms::LineList &CncFile, const forms::LineList &TempLista,
                      bool &CncSendEnabled, Output output);

    CncRange Range = CncRange::All;
    bool CollectOutput = false;   // CncCollectOutput
    CncSequences Sequences;

    // The whole run: start sequences, every template line, end sequences. Stopped: the run
    // ended after a line because STOP was asked for (no end sequences).
    Result Run();

    // Tool numbers, values and the filling rules as the markers write them.
    static QString BlankFill(const QString &number, int width, bool before);
    static QString ZeroFill(const QString &number, int digits);

private:
    enum class LineOutcome { Done, Retry, Dropped };
    // One marker step of a line: empty goes on with the next step, an outcome ends the line.
    using StepResult = std::optional<LineOutcome>;
    using Step = StepResult (CncTemplateEngine::*)(QString &J);
    LineOutcome processLine(QString &J);
    void output(const QString &J);
    bool slotEmpty(int slot) const;
    QString block(int line) const { return blocks_.line(line); }
    QString valueText(double value) const;
    QString toolNumber(int slot) const { return QString::number(slot + 1); }
    void replaceToolMark(QString &J, int pos);   // the ^ of the tool number steps
    void replaceZeroFilledMark(QString &J, int pos);   // ç and ü
    bool skipsEmptySlot() const;
    bool dropEmptySlot(QString &J, bool sameToolMarks, bool markSetsFlags);

    // The marker steps, in the order processLine runs them.
    StepResult decimalComma(QString &J);     // ë
    StepResult plainLine(QString &J);        // a line without markers goes straight out
    StepResult decimals(QString &J);         // ê
    StepResult allRangeOnly(QString &J);     // å
    StepResult mergeTail(QString &J);        // ù
    StepResult mergeTailHere(QString &J);    // °
    StepResult previousTool(QString &J);     // £
    StepResult toolNumberWidths(QString &J); // ä, à before a ^
    StepResult nextFilledSlot(QString &J);   // ç
    StepResult toolNumberMark(QString &J);   // ^
    StepResult zeroToolNumber(QString &J);   // ü
    StepResult slotData(QString &J);         // @
    StepResult furtherToolNumbers(QString &J);
    StepResult valuesByToolNumber(QString &J); // é, â
    StepResult takeWidths(QString &J);       // ä, à
    StepResult valueD(QString &J);           // &, !
    StepResult valueL(QString &J);           // Ç, ì
    StepResult comment(QString &J);          // |
    StepResult fifthLine(QString &J);        // î
    StepResult sameTool(QString &J);         // ?
    StepResult sameToolNext(QString &J);     // è
    StepResult hasData(QString &J);          // ï

    forms::LineList &def_;
    forms::LineList &file_;
    const forms::LineList &blocks_;
    bool &sendEnabled_;
    Output out_;

    // Whole run
    int lineIndex_ = 0;    // TemplateLineIndex
    int slot_ = 0;         // ToolSlot
    int decimals_ = 3;     // Decimals
    bool nextToolSuffix_ = false, negateNextL_ = false;
    QString mergeTail_;    // MergeTail
    // One line
    bool lineHasData_ = false, decimalComma_ = false;
    int rightPad_ = -1, leftPad_ = -1, dataTool_ = -1;
};
