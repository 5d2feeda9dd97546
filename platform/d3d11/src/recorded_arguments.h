// The arguments a deferred context keeps for each call it records: objects with a reference
// held until the command list goes, arrays copied into storage of their own (fixed-size, so that
// keeping them cannot fail), and everything else by value. Pass gives each back in the form the
// context method takes.
#pragma once

#include <windows.h>

#include <algorithm>
#include <array>
#include <cstddef>
#include <utility>

namespace d3d11 {

// One object, referenced while held.
template <typename T>
class HeldObject {
public:
    explicit HeldObject(T* object) : mObject(object)
    {
        if (mObject)
            mObject->AddRef();
    }
    HeldObject(const HeldObject& other) : HeldObject(other.mObject) {}
    HeldObject& operator=(HeldObject other)
    {
        std::swap(mObject, other.mObject);
        return *this;
    }
    ~HeldObject()
    {
        if (mObject)
            mObject->Release();
    }
    // Takes over a reference a getter handed out.
    static HeldObject Adopt(T* object)
    {
        HeldObject held(object);
        if (object)
            object->Release();
        return held;
    }
    T* Get() const { return mObject; }

private:
    T* mObject;
};

// Up to N objects of a slot call (the slots past the call's count stay null); a null array
// stays null.
template <typename T, size_t N>
class HeldObjects {
public:
    HeldObjects(T* const* objects, UINT count) : mNull(!objects)
    {
        if (objects)
            std::copy(objects, objects + std::min<size_t>(count, N), mObjects.begin());
        AddRefAll();
    }
    HeldObjects(const HeldObjects& other) : mNull(other.mNull), mObjects(other.mObjects) { AddRefAll(); }
    HeldObjects& operator=(const HeldObjects&) = delete;
    ~HeldObjects()
    {
        for (T* object : mObjects) {
            if (object)
                object->Release();
        }
    }
    // Takes over references a getter handed out.
    static HeldObjects Adopt(T* const* objects, UINT count)
    {
        HeldObjects held(objects, count);
        for (T* object : held.mObjects) {
            if (object)
                object->Release();
        }
        return held;
    }
    T* const* Get() const { return mNull ? nullptr : mObjects.data(); }

private:
    void AddRefAll()
    {
        for (T* object : mObjects) {
            if (object)
                object->AddRef();
        }
    }

    bool mNull;
    std::array<T*, N> mObjects {};
};

// Up to N plain values (viewports, strides, a blend factor); a null array stays null.
template <typename T, size_t N>
class CopiedValues {
public:
    CopiedValues(const T* values, UINT count) : mNull(!values)
    {
        if (values)
            std::copy(values, values + std::min<size_t>(count, N), mValues.begin());
    }
    const T* Get() const { return mNull ? nullptr : mValues.data(); }

private:
    bool mNull;
    std::array<T, N> mValues {};
};

template <typename T>
HeldObject<T> Hold(T* object)
{
    return HeldObject<T>(object);
}

template <size_t N, typename T>
HeldObjects<T, N> Hold(T* const* objects, UINT count)
{
    return HeldObjects<T, N>(objects, count);
}

template <size_t N, typename T>
CopiedValues<T, N> Copy(const T* values, UINT count)
{
    return CopiedValues<T, N>(values, count);
}

template <typename T>
const T& Pass(const T& value)
{
    return value;
}
template <typename T>
T* Pass(const HeldObject<T>& held)
{
    return held.Get();
}
template <typename T, size_t N>
T* const* Pass(const HeldObjects<T, N>& held)
{
    return held.Get();
}
template <typename T, size_t N>
const T* Pass(const CopiedValues<T, N>& copied)
{
    return copied.Get();
}

} // namespace d3d11
