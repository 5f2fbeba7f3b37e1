#pragma once
// The local time zone of the process set to a zone while an object lives, and set back after.
#include <cstdlib>
#include <ctime>
#include <string>

class ZoneForTest {
public:
    explicit ZoneForTest(const char* zone) {
        const char* previous = std::getenv("TZ");
        m_bHad = previous != nullptr;
        m_strPrevious = previous ? previous : "";
        setenv("TZ", zone, 1);
        tzset();
    }
    ~ZoneForTest() {
        if (m_bHad)
            setenv("TZ", m_strPrevious.c_str(), 1);
        else
            unsetenv("TZ");
        tzset();
    }
    ZoneForTest(const ZoneForTest&) = delete;
    ZoneForTest& operator=(const ZoneForTest&) = delete;

private:
    bool m_bHad = false;
    std::string m_strPrevious;
};
