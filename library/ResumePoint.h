#pragma once
// What the player writes so that the next start resumes where it was: the graph state, the
// current title, the position within it and the play queue (configuration file).
#include <vector>

struct PlayerResumePoint {
    int state = 0;     // "CurrentState": 0 stopped, 1 paused, 2 running
    int media = 0;     // "CurrentMedia": Tmedia id of the current title, 0 for none
    int position = 0;  // "CurrentPosition": whole seconds into the current title
    // Tplaying: the queue's ids in list order, titles taken from the history left out.
    std::vector<int> queue;
    // False when the queue had no rows: the saved queue then stays as it is, so a queue that
    // could not be read at start-up is still there for the next one.
    bool writeQueue = false;

    bool operator==(const PlayerResumePoint& other) const {
        return state == other.state && media == other.media && position == other.position &&
               writeQueue == other.writeQueue && queue == other.queue;
    }
    bool operator!=(const PlayerResumePoint& other) const { return !(*this == other); }
};
