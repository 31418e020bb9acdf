#pragma once

// Stand-ins for what the player core drives, each recording what it was asked.

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "ErrorBox.h"
#include "Exception.h"
#include "MediaDevice.h"
#include "OpenDialog.h"
#include "Surface.h"
#include "Window.h"

namespace zorvel::testing {

// A media device that keeps the open/closed rule of the real one (operations
// 3, 5, 6, 7 and 8 raise on a closed device) and records every call.
class FakeMediaDevice : public MediaDevice {
public:
    std::vector<std::string> calls;
    bool open = false;
    std::string fileName;
    std::int32_t length = 0;
    std::int32_t position = 0;
    // Names whose Open fails, with the error text.
    std::map<std::string, std::string> failingFiles;

    void SetFileName(const std::string& name) override {
        calls.push_back("SetFileName " + name);
        fileName = name;
    }
    void Open() override {
        calls.push_back("Open");
        open = false;
        if (auto failure = failingFiles.find(fileName); failure != failingFiles.end()) {
            throw EMCIDeviceError(failure->second);
        }
        open = true;
        position = 0;
    }
    std::int32_t Length() override {
        calls.push_back("Length");
        RequireOpen();
        return length;
    }
    std::int32_t Position() override {
        calls.push_back("Position");
        return open ? position : 0;
    }
    void Seek(std::int32_t to) override {
        calls.push_back("Seek " + std::to_string(to));
        RequireOpen();
        position = to;
    }
    void Play() override {
        calls.push_back("Play");
        RequireOpen();
    }
    void Pause() override {
        calls.push_back("Pause");
        RequireOpen();
    }
    void Stop() override {
        calls.push_back("Stop");
        RequireOpen();
    }
    void Close() override {
        calls.push_back("Close");
        open = false;
    }

    std::vector<std::string> TakeCalls() { return std::exchange(calls, {}); }

private:
    void RequireOpen() const {
        if (!open) {
            throw EMCIDeviceError(kNoDeviceOpen);
        }
    }
};

// A dialog that answers with the next scripted choice; nullopt is a cancel.
class FakeOpenDialog : public OpenDialog {
public:
    std::vector<std::optional<std::string>> answers;
    int runs = 0;

    bool Execute() override {
        const auto answer = answers.at(static_cast<std::size_t>(runs++));
        if (answer) {
            fileName_ = *answer;
        }
        return answer.has_value();
    }
    std::string FileName() const override { return fileName_; }

private:
    std::string fileName_;
};

struct DrawCall {
    int x;
    int y;
    std::string text;
    bool operator==(const DrawCall&) const = default;
};

class FakeSurface : public Surface {
public:
    std::vector<DrawCall> draws;
    void DrawText(int x, int y, const std::string& text) override { draws.push_back({x, y, text}); }
};

class FakeWindow : public Window {
public:
    int closes = 0;
    void Close() override { ++closes; }
};

// An error box that keeps every text it was asked to show, in order.
class RecordingErrorBox : public ErrorBox {
public:
    std::vector<std::string> shown;
    void Show(const std::string& message) override { shown.push_back(message); }
};

}  // namespace zorvel::testing
