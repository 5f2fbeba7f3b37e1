#pragma once
// Payload of the sensor-status message: created on the heap by the sender, owned by the message
// and deleted once by the main frame's handler.
#include <string>

struct SensorMsg_Struct {
    std::string m_strPileNo; // test number of the sending document
    int m_nStatus = 0;       // 0 over limit, 1 connection lost, 2 measuring normal, 3 connection normal
};
