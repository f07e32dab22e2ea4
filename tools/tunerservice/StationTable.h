#pragma once
// The stations the substitute tuner can receive, read from a small text file.
#include <cstdint>
#include <string>
#include <vector>

struct TrafficPeriod {
    uint64_t beginMs = 0;  // from the service's start
    uint64_t endMs = 0;
};

struct Station {
    int frequencyKhz = 0;          // 101100 for 101.1 MHz
    int signal = 50;               // dBuV
    int stereo = 1;
    uint16_t pi = 0xD000;          // programme identification (block A)
    std::string name;              // programme service name, up to 8 characters
    std::vector<std::string> texts;  // radio texts, each up to 64 characters; each change flips A/B
    uint64_t textMs = 20000;       // how long each radio text is sent
    int radioTextGroup2B = 0;      // send the texts as 2B groups (32 characters)
    int trafficProgramme = 0;
    std::vector<TrafficPeriod> announcements;
    uint64_t announcementCycleMs = 0;  // the periods repeat with this cycle; 0 = once
};

// Reads the table; 1 on success, 0 with *error saying which line was wrong.
int ParseStationTable(const std::string& text, std::vector<Station>* stations, std::string* error);
int LoadStationTable(const wchar_t* path, std::vector<Station>* stations, std::string* error);
