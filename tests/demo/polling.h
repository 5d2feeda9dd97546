// Waiting by polling: quick on an idle machine, patient on a loaded one.
#pragma once

#include <chrono>
#include <functional>

// Tries condition every few milliseconds until it holds (true) or the timeout passes (false).
bool PollUntil(std::chrono::milliseconds timeout, const std::function<bool()>& condition);
