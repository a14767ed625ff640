#pragma once
// A main window started offline in a work folder whose camera plays the shipped offline
// picture, with scripted dialogs.
#include "forms/DialogService.h"
#include "station/StationTestSupport.h"
#include "windows/main/main.h"

#include <gtest/gtest.h>
#include <memory>

namespace stationtest {

class OfflineCameraWindow : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(WriteOfflineCameraStation(w)); }
    void TearDown() override
    {
        if (form) form->FreeFrameFilter();
        form.reset();
    }
    TFormMain &start()
    {
        form = std::make_unique<TFormMain>();
        return *form;
    }
    WorkFolder w;
    forms::ScopedDialogs dialogs;
    std::unique_ptr<TFormMain> form;
};

} // namespace stationtest
