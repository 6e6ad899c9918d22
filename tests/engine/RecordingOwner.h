// A job owner for engine tests: answers questions from a script (No once the
// script is used up) and records every question and progress step.
#pragma once

#include <deque>
#include <string>
#include <vector>

#include "installer/engine/JobOwner.h"
#include "platform/MessageBox.h"

class RecordingOwner : public JobOwner {
public:
    struct Question {
        std::string text;
        bool hasCaption;
        unsigned type;
    };
    std::vector<Question> questions;
    std::deque<int> answers;
    int steps = 0;

    int ShowMessage(const std::string& text, const char* caption, unsigned type) override {
        questions.push_back({text, caption != nullptr, type});
        if (answers.empty())
            return platform::kIdNo;
        const int answer = answers.front();
        answers.pop_front();
        return answer;
    }
    void StepProgress() override { ++steps; }
};
