// The outputs the report lists, each told as soon as its text is all written: its size and CRC-32
// are final then, while its last flush to disk may take a while yet. The report's end waits for
// the others' texts, not for their flushes; nothing is renamed until every file is flushed.
#pragma once

#include <cstddef>
#include <optional>
#include <vector>

#include "standins/chart_host/outputs/json_report.h"
#include "standins/common/thread_sync.h"

namespace bz::chart_host {

class WrittenOutputs {
  public:
    // `count` outputs to wait for, numbered from 0 in the order the report lists them.
    void Expect(std::size_t count);
    // Output `index`'s text is all written.
    void Written(std::size_t index, SiblingOutput output);
    // An output will not be written: no list is made.
    void Failed();
    // Every output once all are written, or nothing as soon as one will not be.
    std::optional<std::vector<SiblingOutput>> WaitForAll();

  private:
    standins::Mutex mutex_;
    standins::ConditionVariable changed_;
    std::vector<std::optional<SiblingOutput>> outputs_;
    std::size_t left_ = 0;
    bool failed_ = false;
};

}  // namespace bz::chart_host
