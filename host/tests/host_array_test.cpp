/*
 * Checks how a host array is read: which element an index yields, when the provider callback is
 * asked for data, and that the result refers into the array record. A table of cases drives one
 * parameterized test, while the provider tests count the calls a fake provider receives. Provider
 * and array point at each other, so those tests build the array first and set ProvideContext
 * afterwards.
 */
#include "host/host_array.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace bz::host {
namespace {

// Differs from every element stored in these tests, so a result of -7 can only come from the
// default.
constexpr double kDefault = -7.0;

struct ArrayCase {
    const char* what;
    bool data_present;
    std::int32_t count;
    // Added to `count` to give the size: 3 and 2 make 5, so index 5 is clamped to 4 and reads 14.
    std::int32_t extra_count;
    std::int32_t index;
    double expected;
};

class HostArrayReading : public testing::TestWithParam<ArrayCase> {};

TEST_P(HostArrayReading, YieldsTheElementTheRuleNames) {
    const ArrayCase& c = GetParam();
    // Holds more elements than most cases count, so a missing clamp shows: with a size of 3, index
    // 3 would read 13 instead of 12.
    std::vector<double> data = {10.0, 11.0, 12.0, 13.0, 14.0};
    HostArray<double> array{
        c.data_present ? data.data() : nullptr, c.count, nullptr, nullptr, c.extra_count, kDefault};
    EXPECT_EQ(HostArrayElement(array, c.index), c.expected) << c.what;
}

// The count matters apart from the sum: a count of 0 with 3 extra yields the default, although the
// size would be 3.
INSTANTIATE_TEST_SUITE_P(
    Cases, HostArrayReading,
    testing::Values(ArrayCase{"inside", true, 3, 0, 2, 12.0},
                    ArrayCase{"first", true, 3, 0, 0, 10.0},
                    ArrayCase{"index -1 reads element 0", true, 3, 0, -1, 10.0},
                    ArrayCase{"very negative index", true, 3, 0, INT32_MIN, 10.0},
                    ArrayCase{"index at the size reads the last", true, 3, 0, 3, 12.0},
                    ArrayCase{"far past the size", true, 3, 0, INT32_MAX, 12.0},
                    ArrayCase{"size is both counts added", true, 3, 2, 4, 14.0},
                    ArrayCase{"past a size of both counts", true, 3, 2, 5, 14.0},
                    ArrayCase{"missing data", false, 3, 0, 1, kDefault},
                    ArrayCase{"zero count", true, 0, 3, 1, kDefault},
                    ArrayCase{"zero size", true, 2, -2, 1, kDefault},
                    ArrayCase{"negative count", true, -1, 0, 1, kDefault},
                    ArrayCase{"negative size", true, 2, -5, 1, kDefault}),
    [](const testing::TestParamInfo<ArrayCase>& info) { return std::to_string(info.index); });

struct Provider {
    std::vector<double>* supply;  // null: the provider supplies nothing
    HostArray<double>* array;
    int calls = 0;

    // Fills the array through its context and returns nothing, so the read has to look at `Data`
    // again after the call.
    static void Provide(void* context) {
        auto* self = static_cast<Provider*>(context);
        ++self->calls;
        if (self->supply != nullptr) {
            self->array->Data = self->supply->data();
            self->array->Count = static_cast<std::int32_t>(self->supply->size());
        }
    }
};

TEST(HostArrayProvide, IsAskedOnceWhenItSuppliesTheDataAndNotAgain) {
    std::vector<double> data = {1.5, 2.5};
    HostArray<double> array{nullptr, 0, Provider::Provide, nullptr, 0, kDefault};
    Provider provider{&data, &array};
    array.ProvideContext = &provider;

    EXPECT_EQ(HostArrayElement(array, 1), 2.5);
    EXPECT_EQ(HostArrayElement(array, 0), 1.5);
    EXPECT_EQ(provider.calls, 1);
}

TEST(HostArrayProvide, IsAskedOnEveryReadWhileItSuppliesNothing) {
    // With a count of 4, index 3 is within the size; only the null data leads to the default.
    HostArray<double> array{nullptr, 4, Provider::Provide, nullptr, 0, kDefault};
    Provider provider{nullptr, &array};
    array.ProvideContext = &provider;

    EXPECT_EQ(HostArrayElement(array, 0), kDefault);
    EXPECT_EQ(HostArrayElement(array, 3), kDefault);
    EXPECT_EQ(provider.calls, 2);
}

TEST(HostArrayProvide, IsNotAskedWhenTheDataIsThere) {
    std::vector<double> data = {3.0};
    HostArray<double> array{data.data(), 1, Provider::Provide, nullptr, 0, kDefault};
    Provider provider{nullptr, &array};
    array.ProvideContext = &provider;

    EXPECT_EQ(HostArrayElement(array, 0), 3.0);
    EXPECT_EQ(provider.calls, 0);
}

TEST(HostArrayReadingByReference, TheDefaultElementIsWritableInPlace) {
    HostArray<double> array{nullptr, 0, nullptr, nullptr, 0, kDefault};
    HostArrayElement(array, 5) = 42.0;
    EXPECT_EQ(array.Default, 42.0);
}

}  // namespace
}  // namespace bz::host
