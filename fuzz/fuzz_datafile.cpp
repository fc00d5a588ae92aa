// Feeds the input to the data-file reader as the bytes of a data file.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "core/app.h"
#include "core/datafile.h"

namespace {

// An interface that answers every question and shows nothing.
class SilentBridge final : public zd::Bridge {
  public:
    void ProcessMessages() override {}
    void Beep(zd::Sound) override {}
    bool MessageBox(const std::string&, const std::string&, int, zd::Buttons) override {
        return true;
    }
    void HistoryAdded(zd::AListZadany*, bool) override {}
    void HistoryChanged(zd::AListZadany*) override {}
    void TaskListRepaint() override {}
    void ReportQueued() override {}
    bool ProgressWindowVisible() override { return false; }
    bool GaugeVisible() override { return false; }
    void ShowProgress() override {}
    void HideProgressWindow() override {}
    void SetProgressLabels(const std::string*, const std::string&) override {}
    void SetProgressPercent(int) override {}
    void FolderAppeared(const std::string&) override {}
    void EnableRunControls(bool) override {}
    bool MainWindowVisible() override { return false; }
    void RunOnUi(const std::function<void()>& fn) override { fn(); }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    SilentBridge bridge;
    zd::SystemClock clock;
    zd::App app(bridge, clock);
    zd::ZagruzitIzBaitov(app, std::vector<std::uint8_t>(data, data + size));
    // Whatever was read must survive being written again.
    (void)zd::BuildImage(app);
    return 0;
}
