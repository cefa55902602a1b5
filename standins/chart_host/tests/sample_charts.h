// The bars the host's tests run on, in a folder of each test's own.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "standins/chart_host/programs/sample_data.h"
#include "standins/common/day_serial.h"
#include "standins/common/system_path.h"

namespace bz::chart_host::testing {

// `parent`/<the test's name>, made empty, with bars.csv (three days of 60 bars from 2024-03-04)
// and other.csv (two days, another walk). Returns the folder.
inline std::string SampleChartsFolder(const std::string& parent) {
    const std::string folder =
        parent + "/" + ::testing::UnitTest::GetInstance()->current_test_info()->name();
    std::filesystem::remove_all(standins::SystemPath(folder));
    std::filesystem::create_directories(standins::SystemPath(folder));
    const auto write = [&](const char* name, const SampleShape& shape) {
        std::ofstream(standins::SystemPath(folder + "/" + name), std::ios::binary)
            << MakeSampleData(shape).bars_csv;
    };
    SampleShape shape;
    shape.first_day = *standins::ParseIsoDate("2024-03-04");
    shape.days = 3;
    shape.bars_per_day = 60;
    write("bars.csv", shape);
    shape.seed = 2;
    shape.days = 2;
    write("other.csv", shape);
    return folder;
}

}  // namespace bz::chart_host::testing
