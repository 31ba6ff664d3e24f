#pragma once
// Shows the debug log in an on-screen panel: every message written to the log is appended to a
// text shared by every logger (the last 2048 characters are kept) and written into the panel's
// label. ToggleBox switches the panel between a strip and the full screen height.
#include <string>
#include <string_view>

#include "engine/Component.h"
#include "engine/Object.h"

namespace engine {
class RectTransform;
class Text;
}  // namespace engine

class Logger : public engine::Component {
public:
    // The kinds of message, named as the panel shows them.
    enum class LogType { Error, Assert, Warning, Log, Exception };
    static constexpr std::size_t kKeptCharacters = 2048;

    // The text shared by every logger of the running game; empty at start.
    static std::string& debugLog();

    engine::Ref<engine::RectTransform> box;
    engine::Ref<engine::Text> debugText;

    void Awake() override;
    void OnDestroy() override;

    void HandleLog(std::string_view logString, std::string_view stackTrace, LogType type);
    void ToggleBox();

    static const char* TypeName(LogType type);

private:
    int sink_ = 0;
};
