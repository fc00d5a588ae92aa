// Feeds the input to the data-file reader as the bytes of a data file.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "core/app.h"
#include "core/datafile.h"
#include "platform/linux_filesystem.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    zd::Bridge bridge;  // shows nothing; nobody answers
    zd::SystemClock clock;
    zd::LinuxFileSystem fs;
    zd::App app(bridge, clock, fs);
    zd::ZagruzitIzBaitov(app, std::vector<std::uint8_t>(data, data + size));
    // Whatever was read must survive being written again.
    (void)zd::BuildImage(app);
    return 0;
}
