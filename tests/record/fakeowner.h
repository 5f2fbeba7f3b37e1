/*
 * Each override hands back the current value of its member at the moment of the call, so a test
 * can change an answer between two operations on a record simply by assigning the member.
 */
#pragma once
// A document stand-in for record tests: every answer is a plain member.
#include "record/recordowner.h"

struct FakeOwner : CRecordOwner {
    bool dbj = false;
    bool cyclic = false;
    bool vz6 = false;
    bool live = false;
    bool manual = false;
    int expType = 0;
    float maxLoad = 1000.0f;
    int decimals = 2;
    int pileTop = 0;
    int direction[16]; // what GetChannelDirection answers
    bool sensorOn[16];
    int sensorDirection[16];

    FakeOwner() {
        // The three arrays have no initialisers of their own, so this loop must reach all 16
        // elements; one left out would be read indeterminate.
        for (int ch = 0; ch < 16; ++ch) {
            // Channels 0 to 3 answer 1 and 4 to 15 answer -1, so channel 3 gives 1 and channel 4
            // gives -1.
            direction[ch] = ch < 4 ? 1 : -1;
            sensorOn[ch] = ch < 4;
            sensorDirection[ch] = 1;
        }
    }
    bool IsDBJ1560Standard() const override { return dbj; }
    bool IsHorizontalCyclicTest() const override { return cyclic; }
    // The index goes straight into the array, so ch must be 0 to 15.
    int GetChannelDirection(int ch) const override { return direction[ch]; }
    bool IsVZ6Mode() const override { return vz6; }
    bool IsLiveTestDoc() const override { return live; }
    bool IsManualRecordDoc() const override { return manual; }
    int GetExpTypeIndex() const override { return expType; }
    float GetMaxLoad() const override { return maxLoad; }
    int GetDisplacementDecimals() const override { return decimals; }
    int CountPileTopChannels() const override { return pileTop; }
    bool IsSensorChannelOn(int ch) const override { return sensorOn[ch]; }
    int GetSensorDirection(int ch) const override { return sensorDirection[ch]; }
    const std::vector<std::string>& GetTwoGroupTypeNames() const override {
        // Static because the caller gets a reference, which must outlive the call; all owners
        // share this one list.
        static const std::vector<std::string> names{"自平衡", "Self-balancing", "水平静载", "Horizontal"};
        return names;
    }
};
