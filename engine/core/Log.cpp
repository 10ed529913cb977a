/*
 * Appends each line to an in-memory list, passes it to the sink when one is set, and answers
 * substring searches over the lines still held.
 */
#include "engine/core/Log.h"

namespace pv {

void Log::write(Level level, std::string_view text) {
    if (level == Level::Error) ++errors_;
    // Dropping half at once spares shifting the vector on each write: at the default 100000, a
    // write that finds it full erases 50000.
    if (capacity_ && lines_.size() >= capacity_) lines_.erase(lines_.begin(), lines_.begin() + capacity_ / 2);
    lines_.push_back({level, std::string(text)});
    if (sink_) sink_(level, lines_.back().text);
}

bool Log::contains(std::string_view needle, size_t from) const {
    for (size_t i = from; i < lines_.size(); ++i)
        if (lines_[i].text.find(needle) != std::string::npos) return true;
    return false;
}

size_t Log::count(std::string_view needle) const {
    size_t n = 0;
    for (const auto& l : lines_)
        if (l.text.find(needle) != std::string::npos) ++n;
    return n;
}

const char* Log::levelName(Level l) {
    switch (l) {
        case Level::Debug: return "debug";
        case Level::Info: return "info";
        case Level::Warning: return "warning";
        case Level::Error: return "error";
    }
    return "?";
}

}  // namespace pv
