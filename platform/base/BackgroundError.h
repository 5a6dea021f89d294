#pragma once
// Errors of threads that have no caller to raise them to (an animation painter, say).
// The application installs where they go (its error handler, on the GUI thread); the
// layers below the application report them here without knowing it.
#include <exception>
#include <functional>

using TBackgroundErrorSink = std::function<void(std::exception_ptr error)>;

// Installs the sink (null: none); the previous one is returned. Called from any thread.
TBackgroundErrorSink SetBackgroundErrorSink(TBackgroundErrorSink sink);
// Hands the error to the sink; without one it is dropped. Never raises.
void ReportBackgroundError(std::exception_ptr error) noexcept;
