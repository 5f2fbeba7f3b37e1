/*
 * Checks OleDateTime, a date held as a count of days with a status beside it, and the clocks that
 * programs read the time from. The date tests cover range checks, the sign rule before the epoch,
 * parsing, formatting, shifting and conversion to Qt and C times. The clock tests use a simulated
 * clock, which moves forward when someone sleeps on it, and the system clock, which really waits.
 * InstallClock changes the clock that CurrentClock, CurrentDateTimeText and
 * OleDateTime::GetCurrentTime share, so the test that installs one must also remove it.
 */
#include "platform/core/clock.h"
#include "platform/core/oledate.h"

#include <chrono>
#include <cmath>
#include <ctime>
#include <gtest/gtest.h>

#include <cstdio>
#include <thread>

using platform::OleDateTime;

namespace {
// Fields in the argument order of SetDateTime. They are signed and unchecked, so a case can also
// carry values such as hour -1.
struct Ymdhms {
    int y, mo, d, h, mi, s;
};

// EXPECT rather than ASSERT, so one run reports all the fields that differ.
void ExpectFields(const OleDateTime& t, Ymdhms e) {
    EXPECT_EQ(t.GetYear(), e.y);
    EXPECT_EQ(t.GetMonth(), e.mo);
    EXPECT_EQ(t.GetDay(), e.d);
    EXPECT_EQ(t.GetHour(), e.h);
    EXPECT_EQ(t.GetMinute(), e.mi);
    EXPECT_EQ(t.GetSecond(), e.s);
}
} // namespace

TEST(OleDate, RangeChecksOfDateAndTime) {
    struct Case {
        Ymdhms in;
        bool ok;
    };
    // Both ends of the year range 100 to 9999 appear with their first value outside. The leap-year
    // cases cover the century rule: 1900 is divisible by 100 but not by 400 and has no 29
    // February, while 2000 has one.
    const Case cases[] = {
        {{2021, 3, 1, 10, 5, 59}, true}, {{100, 1, 1, 0, 0, 0}, true},    {{9999, 12, 31, 23, 59, 59}, true},
        {{99, 12, 31, 0, 0, 0}, false},  {{10000, 1, 1, 0, 0, 0}, false}, {{2021, 0, 1, 0, 0, 0}, false},
        {{2021, 13, 1, 0, 0, 0}, false}, {{2021, 3, 0, 0, 0, 0}, false},  {{2021, 4, 31, 0, 0, 0}, false},
        {{2021, 2, 29, 0, 0, 0}, false}, {{2020, 2, 29, 0, 0, 0}, true},  {{1900, 2, 29, 0, 0, 0}, false},
        {{2000, 2, 29, 0, 0, 0}, true},  {{2021, 3, 1, 24, 0, 0}, false}, {{2021, 3, 1, 0, 60, 0}, false},
        {{2021, 3, 1, 0, 0, 60}, false}, {{2021, 3, 1, -1, 0, 0}, false}, {{2021, 3, 1, 0, -1, 0}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.in.y << "-" << c.in.mo << "-" << c.in.d << " " << c.in.h << ":"
                                        << c.in.mi << ":" << c.in.s);
        // Starts from a valid value, so an invalid status afterwards can only come from
        // SetDateTime.
        OleDateTime t(45000.5);
        int rc = t.SetDateTime(c.in.y, c.in.mo, c.in.d, c.in.h, c.in.mi, c.in.s);
        // The return value is 0 for success and 1 for failure, the reverse of a bool.
        EXPECT_EQ(rc, c.ok ? 0 : 1);
        EXPECT_EQ(t.GetStatus(), c.ok ? OleDateTime::valid : OleDateTime::invalid);
        if (c.ok)
            ExpectFields(t, c.in);
        else
            EXPECT_EQ(t.GetYear(), -1);
    }
}

TEST(OleDate, ValuesAroundTheEpochFollowOleRules) {
    struct Case {
        Ymdhms in;
        double dt;
    };
    // The whole part counts days from 1899-12-30, and the size of the fraction is the time of day,
    // also for negative values. So -1.25 is day -1 at 0.25 of a day, 1899-12-29 06:00, not six
    // hours before that day's midnight.
    const Case cases[] = {
        {{1899, 12, 30, 0, 0, 0}, 0.0},   {{1900, 1, 1, 0, 0, 0}, 2.0},
        {{2000, 1, 1, 0, 0, 0}, 36526.0}, {{2000, 1, 1, 18, 0, 0}, 36526.75},
        {{1899, 12, 29, 6, 0, 0}, -1.25}, {{1899, 12, 29, 18, 0, 0}, -1.75},
        {{1899, 12, 28, 0, 0, 0}, -2.0},  {{100, 1, 1, 0, 0, 0}, -657434.0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.dt);
        OleDateTime t(c.in.y, c.in.mo, c.in.d, c.in.h, c.in.mi, c.in.s);
        EXPECT_DOUBLE_EQ(t.m_dt, c.dt);
        ExpectFields(OleDateTime(c.dt), c.in);
    }
    // -0.5 and 0.5 name the same moment: noon on the epoch day.
    ExpectFields(OleDateTime(-0.5), {1899, 12, 30, 12, 0, 0});
    // Equality has to compare moments: the two m_dt values differ although the time is the same.
    EXPECT_TRUE(OleDateTime(-0.5) == OleDateTime(0.5));
    // On the time line 1899-12-29 18:00 (-1.75) is later than 06:00 (-1.25), and 12 hours
    // before 1899-12-30 06:00.
    EXPECT_LT(OleDateTime(-1.25), OleDateTime(-1.75));
    EXPECT_EQ(OleDateTime(0.25).SecondsSince(OleDateTime(-1.75)), 12 * 3600);
    // Subtracting the raw values would give 0.25 + 1.75 = 2; the real distance is half a day.
    EXPECT_DOUBLE_EQ(OleDateTime(0.25) - OleDateTime(-1.75), 0.5);
    // Adding -0.5 to the raw 0.25 would give -0.25, which means 06:00 on the epoch day again. The
    // shift has to be made on the time line and the result turned back into the signed form.
    EXPECT_DOUBLE_EQ(OleDateTime(0.25).AddSeconds(-12 * 3600).m_dt, -1.75);
    EXPECT_DOUBLE_EQ(OleDateTime(-1.75).AddSeconds(6 * 3600).m_dt, 0.0);

    EXPECT_TRUE(OleDateTime(-657434.5).IsValid()); // 0100-01-01 12:00 is in range
    // One day before 0100-01-01, which is -657434; the next line is one day after 9999-12-31,
    // which is 2958465.
    EXPECT_FALSE(OleDateTime(-657435.0).IsValid());
    EXPECT_FALSE(OleDateTime(2958466.0).IsValid());
    EXPECT_FALSE(OleDateTime(std::nan("")).IsValid());
    // A shift that leaves the range gives an invalid date; it neither wraps nor stops at the last
    // second.
    EXPECT_FALSE(OleDateTime(9999, 12, 31, 23, 59, 59).AddSeconds(1).IsValid());
}

TEST(OleDate, ParsesOnlyTheFixedForm) {
    struct Case {
        const char* text;
        bool ok;
    };
    // Digits, separators and length must all match, with no spaces around the text. A sign does
    // not count as a digit, and the last case puts a byte outside ASCII where a digit belongs.
    const Case cases[] = {
        {"2021-03-01 10:05:59", true},
        {"1970-06-01 00:00:00", true},
        {"2021/03/01 10:05:59", false},
        {"2021-3-01 10:05:59", false},
        {"2021-03-01 10:5:59", false},
        {"2021-03-01 10:05:59 ", false},
        {" 2021-03-01 10:05:59", false},
        {"2021-03-01", false},
        {"2021-03-01T10:05:59", false},
        {"2021-13-01 10:05:59", false},
        {"2021-02-30 00:00:00", false},
        {"2021-03-01 24:00:00", false},
        {"2021-03-01 10:60:00", false},
        {"20x1-03-01 10:05:59", false},
        {"", false},
        {"+021-03-01 10:05:59", false},
        {"2021-03-01 10:05:5\xef", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        // A known value, so that a failed parse can be seen to leave m_dt alone.
        OleDateTime t(1000.0);
        EXPECT_EQ(t.ParseDateTime(c.text), c.ok);
        EXPECT_EQ(t.IsValid(), c.ok);
        if (c.ok)
            EXPECT_EQ(t.Format(), c.text);
        else
            EXPECT_EQ(t.m_dt, 1000.0); // the value is kept, only the status changes
    }
    ExpectFields(OleDateTime::Parse("20240307", "%Y%m%d"), {2024, 3, 7, 0, 0, 0});
    // Without date fields in the format, the date is the epoch day, so the value is a pure time of
    // day.
    ExpectFields(OleDateTime::Parse("09:05:03", "%H:%M:%S"), {1899, 12, 30, 9, 5, 3});
    EXPECT_FALSE(OleDateTime::Parse("2024-03-07", "%Y%m%d").IsValid());
    EXPECT_FALSE(OleDateTime::Parse("2024", "%Y%q").IsValid());
}

TEST(OleDate, FormatsFixedFieldsAndNothingForBadDates) {
    OleDateTime t(2024, 3, 7, 9, 5, 3);
    EXPECT_EQ(t.Format(), "2024-03-07 09:05:03");
    EXPECT_EQ(t.Format("%Y%m%d%H%M%S"), "20240307090503");
    // %j is the day of the year in three digits: 31 + 29 + 7 = 67 in the leap year 2024.
    EXPECT_EQ(t.Format("%y/%j 100%%"), "24/067 100%");
    EXPECT_EQ(OleDateTime(120, 1, 2, 0, 0, 0).Format("%Y"), "0120");
    // every field as the C library writes it, over the years a date can have
    for (int k = 0; k < 4000; ++k) {
        // The remainders keep the fields valid: years run from 100 to 9999, and days stop at 28 so
        // that they exist in each month. 2473 shares no factor with 9900, so the 4000 years are
        // all different.
        const OleDateTime d(100 + k * 2473 % 9900, 1 + k % 12, 1 + k % 28, k % 24, k * 7 % 60, k * 13 % 60);
        char expected[64];
        std::snprintf(expected, sizeof expected, "%04d-%02d-%02d %02d:%02d:%02d|%02d", d.GetYear(),
                      d.GetMonth(), d.GetDay(), d.GetHour(), d.GetMinute(), d.GetSecond(), d.GetYear() % 100);
        ASSERT_EQ(d.Format("%Y-%m-%d %H:%M:%S|%y"), expected);
        // The expected text was built from the getters themselves, so they are compared here with
        // the numbers that went in.
        ASSERT_EQ(d.GetYear(), 100 + k * 2473 % 9900);
        ASSERT_EQ(d.GetMonth(), 1 + k % 12);
        ASSERT_EQ(d.GetDay(), 1 + k % 28);
    }
    // the date of every day in range, as the calendar gives it
    for (int day = -657434; day <= 2958465; day += 97) {
        // QDate counts the days independently. The step of 97 samples the range, about 37 thousand
        // dates out of 3.6 million.
        const QDate date = QDate(1899, 12, 30).addDays(day);
        const OleDateTime d(static_cast<double>(day));
        ASSERT_TRUE(d.GetYear() == date.year() && d.GetMonth() == date.month() && d.GetDay() == date.day())
            << day << ": " << d.Format() << " against " << date.toString(Qt::ISODate).toStdString();
    }
    // The week counts from Sunday as 1.
    EXPECT_EQ(t.GetDayOfWeek(), 5); // a Thursday
    EXPECT_EQ(OleDateTime::Null().Format(), "");
    // Null is a status of its own, apart from invalid, and a shift keeps it, as the last check
    // shows. Both format as empty text.
    EXPECT_EQ(OleDateTime::Null().GetStatus(), OleDateTime::null);
    EXPECT_EQ(OleDateTime(-1e7).Format(), "");
    EXPECT_EQ(OleDateTime::Null().AddSeconds(60).GetStatus(), OleDateTime::null);
}

TEST(OleDate, ShiftsAcrossDaysMonthsAndYears) {
    auto at = [](const char* text) { return OleDateTime::Parse(text); };
    EXPECT_EQ(at("2021-03-01 23:59:30").AddSeconds(45).Format(), "2021-03-02 00:00:15");
    EXPECT_EQ(at("2021-03-01 00:00:10").AddSeconds(-20).Format(), "2021-02-28 23:59:50");
    EXPECT_EQ(at("2020-12-31 12:00:00").AddDays(1).Format(), "2021-01-01 12:00:00");
    EXPECT_EQ(at("2021-03-01 10:05:59").SecondsSince(at("2021-03-01 10:00:01")), 358);
    EXPECT_EQ(at("2021-03-01 10:00:01").SecondsSince(at("2021-03-01 10:05:59")), -358);
    // Many small steps add up without drift.
    OleDateTime t = at("2021-03-01 00:00:00");
    for (int i = 0; i < 100000; ++i)
        t = t.AddSeconds(1);
    // 100000 seconds are one day of 86400 plus 13600, which is 3:46:40. A second has no exact
    // binary value as a fraction of a day, so rounding errors that piled up could show here.
    EXPECT_EQ(t.Format(), "2021-03-02 03:46:40");
}

TEST(OleDate, ConvertsToAndFromLocalQDateTime) {
    QDateTime q(QDate(2021, 3, 1), QTime(10, 5, 59, 900), Qt::LocalTime);
    OleDateTime t(q);
    EXPECT_EQ(t.Format(), "2021-03-01 10:05:59"); // milliseconds dropped, never rounded up
    EXPECT_EQ(t.ToQDateTime(), QDateTime(QDate(2021, 3, 1), QTime(10, 5, 59), Qt::LocalTime));
    EXPECT_EQ(t.ToTimeT(), q.toSecsSinceEpoch());
    // The round trip holds because t carries whole seconds only.
    EXPECT_EQ(OleDateTime::FromTimeT(t.ToTimeT()), t);
    EXPECT_FALSE(OleDateTime(QDateTime()).IsValid());
    EXPECT_FALSE(OleDateTime::Null().ToQDateTime().isValid());
    // Without a valid date the result is -1, so callers should look at the status before they use
    // the number.
    EXPECT_EQ(OleDateTime::Null().ToTimeT(), -1);

    EXPECT_EQ(platform::FormatDateTime(q), "2021-03-01 10:05:59");
    EXPECT_EQ(platform::ParseDateTimeText("2021-03-01 10:05:59"), t.ToQDateTime());
    EXPECT_FALSE(platform::ParseDateTimeText("2021-03-01").isValid());
}

TEST(Clock, SimulatedDayRunsInWellUnderASecond) {
    // Starts at 08:00 with the tick count at 5000, so a mix-up of ticks and elapsed time would
    // show. The test keeps its own shared pointer to read the clock after installing it.
    auto clock = std::make_shared<platform::SimulatedClock>(
        QDateTime(QDate(2024, 3, 7), QTime(8, 0, 0), Qt::LocalTime), 5000);
    platform::InstallClock(clock);

    // A worker that sleeps 1000 ms per step, as the test thread does, for a whole day. Its
    // processor time is measured, so a busy machine does not make the test fail; each sleep
    // gives the processor away, which costs more processor time while other programs crowd it,
    // so a day that took too long is tried again, a second and a third day, while the first
    // ones took under a minute.
    std::chrono::nanoseconds shortest = std::chrono::hours(1);
    const auto began = std::chrono::steady_clock::now();
    for (int day = 0; day < 3 && shortest >= std::chrono::milliseconds(1000) &&
                      (day == 0 || std::chrono::steady_clock::now() - began < std::chrono::minutes(1));
         ++day) {
        int steps = 0;
        std::chrono::nanoseconds real{};
        std::thread worker([&] {
            timespec t0{}, t1{};
            // This clock counts the processor time of the calling thread, so both readings have to
            // be taken inside the worker.
            clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t0);
            auto& c = platform::CurrentClock();
            qint64 first = c.TickMs();
            while (c.TickMs() - first < 86400 * 1000LL) {
                c.SleepMs(1000);
                ++steps;
            }
            clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t1);
            // The nanosecond difference may be negative when a second boundary lies between the
            // readings; the sum is still right.
            real = std::chrono::seconds(t1.tv_sec - t0.tv_sec) +
                   std::chrono::nanoseconds(t1.tv_nsec - t0.tv_nsec);
        });
        worker.join();
        // Reading real and steps is free of races here because join has already returned.
        shortest = std::min(shortest, real);
        EXPECT_EQ(steps, 86400);
        // The clock is not reset between rounds, so ticks and date go on from the day before:
        // round 0 ends on 8 March at 08:00, round 1 on the 9th.
        EXPECT_EQ(clock->TickMs(), 5000 + (day + 1) * 86400 * 1000LL);
        EXPECT_EQ(platform::CurrentDateTimeText(),
                  QDate(2024, 3, 8 + day).toString("yyyy-MM-dd").toStdString() + " 08:00:00");
        EXPECT_EQ(OleDateTime::GetCurrentTime().Format(),
                  QDate(2024, 3, 8 + day).toString("yyyy-MM-dd").toStdString() + " 08:00:00");
    }
    EXPECT_LT(shortest, std::chrono::milliseconds(1000));

    // Installing null brings back the system clock; otherwise later tests would go on reading
    // simulated time.
    platform::InstallClock(nullptr);
    EXPECT_EQ(dynamic_cast<platform::SystemClock*>(&platform::CurrentClock()) != nullptr, true);
}

TEST(Clock, SimulatedClockIsSharedSafelyAndNeverRunsBack) {
    platform::SimulatedClock clock(QDateTime(QDate(2024, 1, 1), QTime(0, 0), Qt::LocalTime));
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([&] {
            for (int i = 0; i < 10000; ++i)
                clock.SleepMs(250);
        });
    for (auto& t : threads)
        t.join();
    // 4 threads with 10000 sleeps of 250 ms make 10,000,000 ms, or 2:46:40. An update lost between
    // threads would leave the sum short.
    EXPECT_EQ(clock.ElapsedMs(), 4 * 10000 * 250LL);
    EXPECT_EQ(clock.Now(), QDateTime(QDate(2024, 1, 1), QTime(2, 46, 40), Qt::LocalTime));

    qint64 tick = clock.TickMs();
    // A negative advance is ignored, so the tick count cannot go back.
    clock.Advance(-5000);
    clock.SleepMs(0);
    EXPECT_EQ(clock.TickMs(), tick);
    // Setting the wall clock back leaves the tick count alone, and later advances move both.
    clock.SetNow(QDateTime(QDate(2023, 12, 31), QTime(23, 0), Qt::LocalTime));
    clock.Advance(60 * 60 * 1000);
    EXPECT_EQ(clock.Now(), QDateTime(QDate(2024, 1, 1), QTime(0, 0), Qt::LocalTime));
    EXPECT_EQ(clock.TickMs(), tick + 60 * 60 * 1000);
}

TEST(Clock, SystemClockSleepsForReal) {
    platform::SystemClock clock;
    qint64 before = clock.TickMs();
    auto started = std::chrono::steady_clock::now();
    clock.SleepMs(50);
    // Only a lower limit is checked, since a busy machine may wake the thread much later.
    EXPECT_GE(std::chrono::steady_clock::now() - started, std::chrono::milliseconds(50));
    EXPECT_GE(clock.TickMs() - before, 50);
    // The local time now: between two readings of the machine's time taken around it.
    const QDateTime first = QDateTime::currentDateTime();
    const QDateTime now = clock.Now();
    const QDateTime last = QDateTime::currentDateTime();
    EXPECT_LE(first, now);
    EXPECT_LE(now, last);
}
