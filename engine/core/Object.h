#pragma once
// Weak handles. Every reference a component keeps to an object or a component is a Ref: it reads as
// empty once its target is destroyed, and dereferencing an empty Ref throws MissingReference.
#include <cstddef>
#include <memory>
#include <string>
#include <type_traits>
#include <vector>

#include "engine/core/Errors.h"

namespace pv {

// Base of everything a Ref can point at. The liveness token dies when the object is destroyed.
class Object {
public:
    Object() : token_(std::make_shared<char>(0)) {}
    Object(const Object&) = delete;
    Object& operator=(const Object&) = delete;
    virtual ~Object() = default;
    bool alive() const { return token_ != nullptr; }
    std::weak_ptr<char> token() const { return token_; }

protected:
    friend class Engine;
    void killToken() { token_.reset(); }

private:
    std::shared_ptr<char> token_;
};

template <class T>
class Ref {
public:
    Ref() = default;
    Ref(std::nullptr_t) {}
    Ref(T* p) : ptr_(p) {
        if (p) token_ = static_cast<const Object*>(p)->token();
        if (token_.expired()) ptr_ = nullptr;
    }
    template <class U, class = std::enable_if_t<std::is_convertible_v<U*, T*>>>
    Ref(const Ref<U>& o) : Ref(static_cast<T*>(o.get())) {}

    T* get() const { return (ptr_ && !token_.expired()) ? ptr_ : nullptr; }
    T* operator->() const { return require(); }
    T& operator*() const { return *require(); }
    explicit operator bool() const { return get() != nullptr; }
    bool operator==(const Ref& o) const { return get() == o.get(); }
    bool operator==(std::nullptr_t) const { return get() == nullptr; }
    bool operator==(const T* p) const { return get() == p; }
    void reset() {
        ptr_ = nullptr;
        token_.reset();
    }
    // Throws MissingReference when empty.
    T* require() const {
        T* p = get();
        if (!p) throw MissingReference(ptr_ ? "the object was destroyed" : "reference not set");
        return p;
    }

private:
    T* ptr_ = nullptr;
    std::weak_ptr<char> token_;
};

// An array field. Indexing past its end throws IndexOutOfRange, as scripts expect.
template <class T>
class Array {
public:
    Array() = default;
    Array(std::initializer_list<T> init) : items_(init) {}
    explicit Array(std::vector<T> v) : items_(std::move(v)) {}
    T& operator[](long i) { return items_[check(i)]; }
    const T& operator[](long i) const { return items_[check(i)]; }
    int length() const { return int(items_.size()); }
    size_t size() const { return items_.size(); }
    bool empty() const { return items_.empty(); }
    void push_back(T v) { items_.push_back(std::move(v)); }
    void clear() { items_.clear(); }
    void resize(size_t n) { items_.resize(n); }
    auto begin() { return items_.begin(); }
    auto end() { return items_.end(); }
    auto begin() const { return items_.begin(); }
    auto end() const { return items_.end(); }
    std::vector<T>& vec() { return items_; }
    const std::vector<T>& vec() const { return items_; }

private:
    size_t check(long i) const {
        if (i < 0 || size_t(i) >= items_.size())
            throw IndexOutOfRange("index " + std::to_string(i) + " of an array of " +
                                  std::to_string(items_.size()));
        return size_t(i);
    }
    std::vector<T> items_;
};

}  // namespace pv
