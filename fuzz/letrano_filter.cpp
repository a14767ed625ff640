// The text-contrast library as a host meets it: created through the library, settings loaded
// from the saved stream of the input, then connected with video types of the input and
// streamed, every setting and command of its interface used from the input between frames.
// The histogram dump goes into a desktop folder of the harness, emptied after each input.
#include "FilterFuzzing.h"
#include "FilterSubtypes.h"

#include "ILetrano.h"
#include "LetranoGuids.h"

#include <QDir>

STATION_FUZZ_TARGET(letrano_filter)
{
    static const QString desktop = [] {
        const QString d = fuzz::ScratchPath(QStringLiteral("Desktop"));
        setenv("STATION_DESKTOP_DIR", d.toLocal8Bit().constData(), 1);
        return d;
    }();
    QDir().mkpath(desktop);
    const int result = fuzz::TransformHarness<ILetrano>(
        FUZZ_LETRANO_LIBRARY, CLSID_Letrano, IID_ILetrano, data, size, fuzz::VideoSubtypes(),
        [](ILetrano &settings, fuzz::Reader &r) {
            for (int n = r.byte() % 4; n > 0; --n) {
                const std::uint8_t what = r.byte();
                const com::DWORD value = what & 0x80 ? r.u32() : r.byte();
                switch (what % 19) {
                case 0: settings.SetSensitivity(value); break;
                case 1: settings.SetConvergence(value); break;
                case 2: settings.SetRegionsX(value); break;
                case 3: settings.SetRegionsY(value); break;
                case 4: settings.SetThresholdMin(value); break;
                case 5: settings.SetThresholdMax(value); break;
                case 6: settings.SetThresholdStep(value); break;
                case 7: settings.SetForegroundColor(value); break;
                case 8: settings.SetBackgroundColor(value); break;
                case 9: settings.SetAutoInvert(BOOLEAN(value)); break;
                case 10: settings.SetMode(value); break;
                case 11: settings.SetDelta(value); break;
                case 12: settings.SetFrames(value); break;
                case 13: settings.IncreaseThreshold(); break;
                case 14: settings.DecreaseThreshold(); break;
                case 15: settings.ResetColors(); break;
                case 16: settings.SwapColors(); break;
                case 17: value & 1 ? settings.NextForegroundColor() : settings.NextBackgroundColor(); break;
                default: settings.RequestHistogramDump(); break;
                }
            }
        });
    QDir(desktop).removeRecursively();
    return result;
}
