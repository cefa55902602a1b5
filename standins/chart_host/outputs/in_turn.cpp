#include "standins/chart_host/outputs/in_turn.h"

#include <utility>

namespace bz::chart_host {

TextsInTurn::TextsInTurn(std::size_t first, std::size_t ahead,
                         std::function<void(std::size_t part, std::string_view text)> sink)
    : ahead_(ahead == 0 ? 1 : ahead), sink_(std::move(sink)), turn_(first) {}

void TextsInTurn::Hand(std::size_t part, std::string& text) {
    std::unique_lock<std::mutex> lock(mutex_);
    moved_.wait(lock, [&] { return failed_ || part < turn_ + ahead_; });
    if (failed_) return;
    waiting_[part].swap(text);
    if (!spare_.empty()) {
        text.swap(spare_.back());
        spare_.pop_back();
    }
    text.clear();
    if (handing_) return;  // the thread handing texts on takes this one in its turn
    handing_ = true;
    HandOnReady(lock);
}

void TextsInTurn::HandOnReady(std::unique_lock<std::mutex>& lock) {
    for (auto next = waiting_.find(turn_); !failed_ && next != waiting_.end();
         next = waiting_.find(turn_)) {
        std::string text = std::move(next->second);
        waiting_.erase(next);
        lock.unlock();
        try {
            sink_(turn_, text);
        } catch (...) {
            lock.lock();
            handing_ = false;
            failed_ = true;
            moved_.notify_all();
            throw;
        }
        lock.lock();
        ++turn_;
        text.clear();
        spare_.push_back(std::move(text));
        moved_.notify_all();
    }
    handing_ = false;
}

void TextsInTurn::Fail() {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        failed_ = true;
    }
    moved_.notify_all();
}

}  // namespace bz::chart_host
