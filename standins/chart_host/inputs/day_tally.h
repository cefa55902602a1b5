// The days of a chart's date-times, counted as they are read: each distinct floor is a day.
#pragma once

#include <cmath>
#include <cstddef>
#include <limits>

namespace bz::chart_host {

// Date-times added one after another; a tally of a later run of them joins on.
class DayTally {
  public:
    void Add(double date_time) {
        // A date-time in the day of the one before has its floor: no floor to take.
        if (date_time >= last_day_ && date_time < last_day_ + 1) return;
        const double day = std::floor(date_time);
        if (!(day == last_day_)) {  // rising date-times: a new floor is a new day
            if (days_ == 0) first_day_ = day;
            ++days_;
        }
        last_day_ = day;
    }

    // The date-times of `later`, which follow those added here.
    void Join(const DayTally& later) {
        if (later.days_ == 0) return;
        if (days_ == 0) first_day_ = later.first_day_;
        days_ += later.days_ - (later.first_day_ == last_day_ ? 1 : 0);
        last_day_ = later.last_day_;
    }

    std::size_t days() const { return days_; }

  private:
    static constexpr double kNone = std::numeric_limits<double>::quiet_NaN();
    std::size_t days_ = 0;
    double first_day_ = kNone, last_day_ = kNone;
};

}  // namespace bz::chart_host
