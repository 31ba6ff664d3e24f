#pragma once
// Through this a scene service (the object pool, the touch input manager) hands itself, before
// its first frame, to every active component that asks for it.
template <class T>
class IReferenceInjector {
public:
    virtual ~IReferenceInjector() = default;
    virtual void SetMeUp(T* myReference) = 0;
};
