#pragma once
// Local date and time. The daily gift reads it; tests and `--date` fix it.
#include <string>

namespace pv {

struct LocalDate {
    int year = 1970, month = 1, day = 1;
    bool operator==(const LocalDate&) const = default;
    // "YYYY-MM-DD"
    std::string iso() const;
    static bool parseIso(const std::string& text, LocalDate& out);
    // Days since 1970-01-01 (proleptic Gregorian).
    long dayNumber() const;
    static LocalDate fromDayNumber(long days);
    LocalDate addDays(long n) const { return fromDayNumber(dayNumber() + n); }
    bool valid() const;
};

struct LocalDateTime {
    LocalDate date;
    int hour = 0, minute = 0, second = 0;
};

class Clock {
public:
    virtual ~Clock() = default;
    virtual LocalDateTime now() const = 0;
};

class SystemClock : public Clock {
public:
    LocalDateTime now() const override;
};

// A clock that shows a set date (time of day noon unless set) until changed.
class FixedClock : public Clock {
public:
    explicit FixedClock(LocalDateTime t) : t_(t) {}
    LocalDateTime now() const override { return t_; }
    void set(LocalDateTime t) { t_ = t; }
    void advanceDays(long n) { t_.date = t_.date.addDays(n); }

private:
    LocalDateTime t_;
};

}  // namespace pv
