// A job owner for engine tests: answers questions from a script (No once the
// script is used up) and records every question and progress step.
#pragma once

#include <deque>
#include <string>
#include <vector>

#include "installer/engine/JobOwner.h"

class RecordingOwner : public JobOwner {
public:
    struct Question {
        OwnerQuestion kind;
        std::string path;
    };
    std::vector<Question> questions;
    std::deque<bool> answers;
    int steps = 0;
    std::vector<std::string> databaseUpdates; // display names, in order

    bool Ask(OwnerQuestion kind, const std::string& path) override {
        questions.push_back({kind, path});
        if (answers.empty())
            return false;
        const bool answer = answers.front();
        answers.pop_front();
        return answer;
    }
    void StepProgress() override { ++steps; }
    void DatabaseUpdateStarts(const std::string& displayName) override {
        databaseUpdates.push_back(displayName);
    }
};
