// One owned reference to a COM interface, released when the holder goes.
#pragma once

#include <utility>

template <class T>
class ComRef {
public:
    ComRef() = default;
    explicit ComRef(T* pointer) : mPointer(pointer) {}
    ComRef(const ComRef&) = delete;
    ComRef& operator=(const ComRef&) = delete;
    ComRef(ComRef&& other) noexcept : mPointer(std::exchange(other.mPointer, nullptr)) {}
    ComRef& operator=(ComRef&& other) noexcept
    {
        if (this != &other) {
            Reset();
            mPointer = std::exchange(other.mPointer, nullptr);
        }
        return *this;
    }
    ~ComRef() { Reset(); }

    void Reset()
    {
        if (mPointer)
            mPointer->Release();
        mPointer = nullptr;
    }
    // For the out-parameter of a creating call; drops what was held before.
    T** Out()
    {
        Reset();
        return &mPointer;
    }
    T* get() const { return mPointer; }
    T* operator->() const { return mPointer; }
    explicit operator bool() const { return mPointer != nullptr; }

private:
    T* mPointer = nullptr;
};
