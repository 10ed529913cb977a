#pragma once
// The debug log: plain lines that tests read back and the player prints.
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace pv {

class Log {
public:
    enum class Level { Debug, Info, Warning, Error };
    struct Line {
        Level level;
        std::string text;
    };
    using Sink = std::function<void(Level, const std::string&)>;

    void debug(std::string_view text) { write(Level::Debug, text); }
    void info(std::string_view text) { write(Level::Info, text); }
    void warning(std::string_view text) { write(Level::Warning, text); }
    void error(std::string_view text) { write(Level::Error, text); }
    void write(Level level, std::string_view text);

    const std::vector<Line>& lines() const { return lines_; }
    // True when some line at or after index `from` contains `needle`.
    bool contains(std::string_view needle, size_t from = 0) const;
    size_t count(std::string_view needle) const;
    size_t errorCount() const { return errors_; }
    void clear() { lines_.clear(); }
    // Keep at most this many lines in memory (oldest dropped); 0 keeps all.
    void setCapacity(size_t n) { capacity_ = n; }
    void setSink(Sink sink) { sink_ = std::move(sink); }
    static const char* levelName(Level l);

private:
    std::vector<Line> lines_;
    Sink sink_;
    size_t capacity_ = 100000;
    size_t errors_ = 0;
};

}  // namespace pv
