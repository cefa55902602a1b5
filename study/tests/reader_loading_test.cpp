// The built study library against a reader library at the fixed path on the current drive, both
// loaded by the platform's real loader: LoadLibraryA, the drive-rooted path and the reader's
// calling convention, all for real.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "host/study_interface.h"
#include "platform/platform.h"
#include "reader/zone_reader_api.h"
#include "standins/host_runtime/host_record.h"
#include "standins/host_runtime/recording_chart.h"
#include "study/tests/fake_reader/fake_reader_zones.h"

#if defined(_WIN32)
#include <windows.h>
#else
#include <cstdlib>
#endif

namespace bz {
namespace {

namespace fs = std::filesystem;

// Makes `drive` the current drive, with the reader library in its \Brackmoor folder.
void PutReaderOnDrive(char drive) {
#if defined(_WIN32)
    const std::string root = std::string(1, drive) + ":\\";
    // GetDriveTypeA answers DRIVE_NO_ROOT_DIR for a letter with nothing behind it, so a missing
    // drive is reported here and not as a failed copy further down.
    ASSERT_NE(GetDriveTypeA(root.c_str()), static_cast<UINT>(DRIVE_NO_ROOT_DIR))
        << "drive " << drive << ": is not mapped: the test wine_drive_" << char(drive + 32)
        << " of the fixture wine_drives has not run before this test";
    fs::create_directories(root + "Brackmoor");
    fs::copy_file(BRK_FAKE_READER, root + "Brackmoor\\BRKZoneReader.dll",
                  fs::copy_options::overwrite_existing);
    fs::create_directories(root + "bz-work\\charts");
    // Windows resolves a path that starts with a backslash but has no drive letter against the
    // drive of the current directory. Any folder on that drive would select it.
    ASSERT_TRUE(SetCurrentDirectoryA((root + "bz-work\\charts").c_str()));
#else
    // Adding 32 turns a capital ASCII letter into its small one: 'Q' is 81, and 113 is 'q', which
    // gives "drive-q". DriveOf turns it back into a capital.
    const fs::path root = fs::path(BRK_TEST_DRIVES) / (std::string("drive-") + char(drive + 32));
    fs::create_directories(root / "Brackmoor");
    fs::copy_file(BRK_FAKE_READER, root / "Brackmoor" / "BRKZoneReader.dll",
                  fs::copy_options::overwrite_existing);
    // The final 1 replaces a value that an earlier test in this process may have left for another
    // drive.
    setenv("BRACKMOOR_DRIVE_ROOT", root.c_str(), 1);
#endif
}

// Runs its tests once for each drive letter. SetUp puts the reader in place before the study is
// first called, and one host record serves the whole test, so what the study keeps in it lasts
// from call to call.
class StudyWithReaderLibrary : public testing::TestWithParam<char> {
  protected:
    using StudyFunction = void (*)(host::StudyInterface*);

    void SetUp() override {
        PutReaderOnDrive(GetParam());
        const auto& calls = platform::SystemCalls();
        platform::ModuleHandle study_library = calls.LoadLibraryA(BRK_STUDY_LIBRARY);
        ASSERT_NE(study_library, nullptr);
        study = reinterpret_cast<StudyFunction>(
            calls.GetProcAddress(study_library, "scsf_BrackmoorZones"));
        ASSERT_NE(study, nullptr);
    }

    void Call(std::int32_t bar_index, bool last = false) {
        host.sc.IsDefaultsCall = 0;
        host.sc.IsLastCall = last ? 1 : 0;
        host.sc.BarIndex = bar_index;
        study(&host.sc);
    }

    StudyFunction study = nullptr;
    std::vector<std::string> log;
    host_runtime::RecordingChart chart{log};
    host_runtime::HostRecord host;
};

TEST_P(StudyWithReaderLibrary, DrawsTheZonesTheReaderOnTheCurrentDriveServes) {
    const char drive = GetParam();
    chart.Attach(host.sc);
    host.sc.ChartNumber = 1;
    host.sc.IsDefaultsCall = 1;
    study(&host.sc);
    // Set after the defaults call, since that call registers the inputs and could replace values
    // given earlier.
    host::AssignHostString(host.sc.TextInput, fake_reader::kLogin);
    host::SetInputReal(host.inputs[1], host::kValueTypeReal, 0.5f);
    // Three bars lie on day 45000, two on 45001 and one on 45002. Three days of two zones make the
    // six drawings; the later bars of a day must add none.
    std::vector<double> bars = {45000.1, 45000.5, 45000.9, 45001.2, 45001.6, 45002.3};
    host.SetBarTimes(bars);
    for (std::int32_t bar = 0; bar < static_cast<std::int32_t>(bars.size()); ++bar) Call(bar);

    ASSERT_EQ(chart.drawings.size(), 6u);
    std::size_t at = 0;
    for (std::int32_t day = 0; day < fake_reader::kDateCount; ++day) {
        for (std::int32_t zone = 0; zone < fake_reader::kZoneCount; ++zone, ++at) {
            const host::DrawingRequest& request = chart.drawings[at].request;
            // The drive letter's code is part of the price, which shows that the right drive's
            // reader answered. For 'Q' (81), day 1 and zone 1, Top gives 1092.5, and the
            // adjustment of 0.5 makes it 1093.0.
            const double top = fake_reader::Top(drive, day, zone) + 0.5;
            EXPECT_EQ(request.FirstPrice, static_cast<float>(top)) << drive << at;
            EXPECT_EQ(request.SecondPrice, static_cast<float>(top - fake_reader::kHeight));
            EXPECT_EQ(request.FirstDateTime, fake_reader::kFirstDay + day);
            EXPECT_EQ(request.SecondDateTime, fake_reader::kFirstDay + day + 1);
            EXPECT_EQ(request.FirstColor, 255u);
            // Numbers start at 2, which holds only while the study library has drawn nothing
            // earlier in this process.
            EXPECT_EQ(request.DrawingNumber, static_cast<std::int32_t>(at) + 2);
        }
    }

    // The last call closes the zone set in the reader library the study loaded.
    const auto& calls = platform::SystemCalls();
#if defined(_WIN32)
    const std::string reader_path = std::string(1, drive) + ":\\Brackmoor\\BRKZoneReader.dll";
#else
    const std::string reader_path =
        std::string(std::getenv("BRACKMOOR_DRIVE_ROOT")) + "/Brackmoor/BRKZoneReader.dll";
#endif
    // Loading a library again by the same path returns the copy already in the process, so this
    // asks the reader the study itself opened. The study's handle is 1 here.
    auto date_count = reinterpret_cast<reader::CountEntry>(
        calls.GetProcAddress(calls.LoadLibraryA(reader_path.c_str()), "QLXDateCount"));
    ASSERT_NE(date_count, nullptr);
    EXPECT_EQ(date_count(1), fake_reader::kDateCount);
    Call(6, true);
    EXPECT_EQ(date_count(1), -1);
}

TEST_P(StudyWithReaderLibrary, AWrongLoginDrawsNothing) {
    chart.Attach(host.sc);
    host::AssignHostString(host.sc.TextInput, "fake/wrong/zones");
    std::vector<double> bars = {45000.1, 45001.2};
    host.SetBarTimes(bars);
    Call(0);
    Call(1);
    Call(1, true);
    EXPECT_TRUE(chart.drawings.empty());
}

// The suffix makes the tests end in DriveC and DriveQ, so each drive can be selected by name.
INSTANTIATE_TEST_SUITE_P(Drives, StudyWithReaderLibrary, testing::Values('C', 'Q'),
                         [](const testing::TestParamInfo<char>& info) {
                             return std::string("Drive") + info.param;
                         });

}  // namespace
}  // namespace bz
