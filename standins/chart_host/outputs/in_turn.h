// Texts made in parts on several threads and handed on in the parts' order. A part's text made
// before its turn is set aside, and its thread goes on with another part: a thread that waited
// for each turn stood idle behind any part that was slow or whose thread the system had put off.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

namespace bz::chart_host {

class TextsInTurn {
  public:
    // Parts from `first` on; no more than `ahead` of them set aside at once. `sink` is called for
    // one text at a time, on whichever thread hands on the text whose turn it is.
    TextsInTurn(std::size_t first, std::size_t ahead,
                std::function<void(std::size_t part, std::string_view text)> sink);

    // Takes `part`'s text (it is given back empty) and hands on every text whose turn has come,
    // or none once a part has failed. Waits while `part` is `ahead` or more past the turn. The
    // parts must be begun in order, as a pool hands them out, so that the part waited for is
    // always under way.
    void Hand(std::size_t part, std::string& text);
    // A part that will hand no text: those after it are not handed on.
    void Fail();

  private:
    void HandOnReady(std::unique_lock<std::mutex>& lock);

    const std::size_t ahead_;
    const std::function<void(std::size_t part, std::string_view text)> sink_;
    std::mutex mutex_;
    std::condition_variable moved_;
    std::size_t turn_;
    bool handing_ = false;  // a thread is handing texts on
    bool failed_ = false;
    std::map<std::size_t, std::string> waiting_;
    std::vector<std::string> spare_;  // emptied texts, given back for their room
};

}  // namespace bz::chart_host
