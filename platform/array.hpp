// Checked arrays: 1-based (or any lower bound), column-major, of rank 1 to 4, carrying the name
// that failure messages show. Every element access tests each index against its bounds.
//
//   Array<double> x("x", 1000);             // owning, x(1..1000), zero-filled
//   Array<double, 2> a("a", n, n);           // a(1..n, 1..n)
//   Array<int> k("k", Dim{0, n});            // k(0..n)
//   Array<double> w("w");                    // not yet created; w.allocate(n) creates it once
//   ArrayView<double> v = x;                 // a view for routines that take the caller's array
//   ArrayView<double> v("v", ptr, n);        // a view of memory owned elsewhere
#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <new>
#include <source_location>
#include <string>
#include <string_view>
#include <type_traits>
#include <memory>

#include "platform/stop.hpp"

namespace platform {

using index_t = std::ptrdiff_t;

// The bounds of one dimension; an integer n converts to 1..n.
struct Dim {
  index_t lo = 1;
  index_t hi = 0;
  Dim() = default;
  Dim(index_t n) : lo(1), hi(n) {}  // NOLINT: implicit on purpose, as in a(n)
  Dim(index_t lower, index_t upper) : lo(lower), hi(upper) {}
  index_t extent() const { return hi >= lo ? hi - lo + 1 : 0; }
};

template <int R>
struct Shape {
  std::array<index_t, R> lo{};
  std::array<index_t, R> hi{};
  std::array<index_t, R> stride{};  // column-major strides
  index_t size = 0;

  Shape() = default;
  explicit Shape(const std::array<Dim, R>& dims) {
    index_t s = 1;
    for (int d = 0; d < R; ++d) {
      lo[d] = dims[d].lo;
      hi[d] = dims[d].hi;
      stride[d] = s;
      s *= dims[d].extent();
    }
    size = s;
  }
  index_t extent(int d) const { return hi[d] >= lo[d] ? hi[d] - lo[d] + 1 : 0; }

  index_t check(std::string_view name, int d, index_t i, std::source_location where) const {
    if (i < lo[d] || i > hi[d]) bounds_stop(name, d + 1, i, lo[d], hi[d], where);
    return (i - lo[d]) * stride[d];
  }
};

template <class T, int R = 1>
class ArrayView {
  static_assert(R >= 1 && R <= 4, "ranks 1 to 4");

 public:
  using value_type = std::remove_const_t<T>;
  using SL = std::source_location;

  ArrayView() = default;
  template <class... D>
    requires(sizeof...(D) == R)
  ArrayView(std::string_view name, T* data, D... dims)
      : data_(data), shape_(std::array<Dim, R>{Dim(dims)...}), name_(name) {}
  ArrayView(std::string_view name, T* data, const Shape<R>& shape) : data_(data), shape_(shape), name_(name) {}

  // A view of non-const elements converts to a view of const ones.
  template <class U>
    requires(std::is_same_v<const U, T> && !std::is_same_v<U, T>)
  ArrayView(const ArrayView<U, R>& other)  // NOLINT: implicit on purpose
      : data_(other.data()), shape_(other.shape()), name_(other.name()) {}

  T& operator()(index_t i, SL where = SL::current()) const
    requires(R == 1)
  {
    return data_[shape_.check(name_, 0, i, where)];
  }
  T& operator()(index_t i, index_t j, SL where = SL::current()) const
    requires(R == 2)
  {
    return data_[shape_.check(name_, 0, i, where) + shape_.check(name_, 1, j, where)];
  }
  T& operator()(index_t i, index_t j, index_t k, SL where = SL::current()) const
    requires(R == 3)
  {
    return data_[shape_.check(name_, 0, i, where) + shape_.check(name_, 1, j, where) +
                 shape_.check(name_, 2, k, where)];
  }
  T& operator()(index_t i, index_t j, index_t k, index_t l, SL where = SL::current()) const
    requires(R == 4)
  {
    return data_[shape_.check(name_, 0, i, where) + shape_.check(name_, 1, j, where) +
                 shape_.check(name_, 2, k, where) + shape_.check(name_, 3, l, where)];
  }

  // The same memory under another name and shape (an argument passed to a routine that declares
  // it with its own extents); the new shape must not reach beyond this view.
  template <class... D>
    requires(sizeof...(D) >= 1 && sizeof...(D) <= 4)
  ArrayView<T, static_cast<int>(sizeof...(D))> reshaped(std::string_view name, D... dims) const {
    constexpr int Q = static_cast<int>(sizeof...(D));
    Shape<Q> shape(std::array<Dim, Q>{Dim(dims)...});
    if (shape.size > shape_.size)
      runtime_stop("Array '" + std::string(name) + "' of " + std::to_string(shape.size) +
                   " elements is larger than its actual argument '" + std::string(name_) + "' of " +
                   std::to_string(shape_.size));
    return ArrayView<T, Q>(name, data_, shape);
  }

  // Column j of a rank-2 view, as a rank-1 view of its own name.
  ArrayView<T, 1> column(index_t j, std::string_view name = {}, SL where = SL::current()) const
    requires(R == 2)
  {
    const index_t offset = shape_.check(name_, 1, j, where);
    return ArrayView<T, 1>(name.empty() ? name_ : name, data_ + offset, Dim(shape_.lo[0], shape_.hi[0]));
  }

  index_t lbound(int d = 1) const { return shape_.lo[d - 1]; }
  index_t ubound(int d = 1) const { return shape_.hi[d - 1]; }
  index_t extent(int d = 1) const { return shape_.extent(d - 1); }
  index_t size() const { return shape_.size; }
  T* data() const { return data_; }
  const Shape<R>& shape() const { return shape_; }
  std::string_view name() const { return name_; }

  // Unchecked contiguous access, column-major order, for whole-array work.
  T* begin() const { return data_; }
  T* end() const { return data_ + shape_.size; }

 private:
  T* data_ = nullptr;
  Shape<R> shape_;
  std::string_view name_;
};

// An owning array. One created with extents exists from the start; one created with its name
// only is "not allocated" until `allocate`, which refuses to create it a second time.
template <class T, int R = 1>
class Array {
 public:
  using SL = std::source_location;

  explicit Array(std::string name) : name_(std::move(name)) { rebind(); }
  Array(std::string name, Dim d1, SL where = SL::current())
    requires(R == 1)
      : name_(std::move(name)) {
    create({d1}, where);
  }
  Array(std::string name, Dim d1, Dim d2, SL where = SL::current())
    requires(R == 2)
      : name_(std::move(name)) {
    create({d1, d2}, where);
  }
  Array(std::string name, Dim d1, Dim d2, Dim d3, SL where = SL::current())
    requires(R == 3)
      : name_(std::move(name)) {
    create({d1, d2, d3}, where);
  }
  Array(std::string name, Dim d1, Dim d2, Dim d3, Dim d4, SL where = SL::current())
    requires(R == 4)
      : name_(std::move(name)) {
    create({d1, d2, d3, d4}, where);
  }

  Array(const Array& other) : name_(other.name_), allocated_(other.allocated_) {
    if (allocated_) {
      data_.reset(new T[static_cast<std::size_t>(other.size())]);
      std::copy(other.begin(), other.end(), data_.get());
    }
    shape_ = other.shape_;
    rebind();
  }
  Array& operator=(const Array& other) {
    if (this != &other) *this = Array(other);
    return *this;
  }
  Array(Array&& other) noexcept
      : name_(std::move(other.name_)), data_(std::move(other.data_)), shape_(other.shape_),
        allocated_(other.allocated_) {
    rebind();
    other.shape_ = Shape<R>();
    other.allocated_ = false;
    other.rebind();
  }
  Array& operator=(Array&& other) noexcept {
    name_ = std::move(other.name_);
    data_ = std::move(other.data_);
    shape_ = other.shape_;
    allocated_ = other.allocated_;
    rebind();
    other.shape_ = Shape<R>();
    other.allocated_ = false;
    other.rebind();
    return *this;
  }

  // Creates the array; stops the run when it exists already or when memory is short.
  void allocate(Dim d1, SL where = SL::current())
    requires(R == 1)
  {
    allocate_dims({d1}, where);
  }
  void allocate(Dim d1, Dim d2, SL where = SL::current())
    requires(R == 2)
  {
    allocate_dims({d1, d2}, where);
  }
  void allocate(Dim d1, Dim d2, Dim d3, SL where = SL::current())
    requires(R == 3)
  {
    allocate_dims({d1, d2, d3}, where);
  }
  void allocate(Dim d1, Dim d2, Dim d3, Dim d4, SL where = SL::current())
    requires(R == 4)
  {
    allocate_dims({d1, d2, d3, d4}, where);
  }
  void allocate_dims(const std::array<Dim, R>& dims, SL where = SL::current()) {
    if (allocated_) already_allocated_stop(name_, where);
    create(dims, where);
  }
  void deallocate() {
    data_.reset();
    shape_ = Shape<R>();
    allocated_ = false;
    rebind();
  }
  bool allocated() const { return allocated_; }

  const ArrayView<T, R>& view() { return view_; }
  ArrayView<const T, R> view() const { return view_; }
  operator ArrayView<T, R>() { return view_; }              // NOLINT: implicit on purpose
  operator ArrayView<const T, R>() const { return view_; }  // NOLINT: implicit on purpose

  T& operator()(index_t i, SL where = SL::current())
    requires(R == 1)
  {
    return view_(i, where);
  }
  const T& operator()(index_t i, SL where = SL::current()) const
    requires(R == 1)
  {
    return view_(i, where);
  }
  T& operator()(index_t i, index_t j, SL where = SL::current())
    requires(R == 2)
  {
    return view_(i, j, where);
  }
  const T& operator()(index_t i, index_t j, SL where = SL::current()) const
    requires(R == 2)
  {
    return view_(i, j, where);
  }
  T& operator()(index_t i, index_t j, index_t k, SL where = SL::current())
    requires(R == 3)
  {
    return view_(i, j, k, where);
  }
  const T& operator()(index_t i, index_t j, index_t k, SL where = SL::current()) const
    requires(R == 3)
  {
    return view_(i, j, k, where);
  }
  T& operator()(index_t i, index_t j, index_t k, index_t l, SL where = SL::current())
    requires(R == 4)
  {
    return view_(i, j, k, l, where);
  }
  const T& operator()(index_t i, index_t j, index_t k, index_t l, SL where = SL::current()) const
    requires(R == 4)
  {
    return view_(i, j, k, l, where);
  }

  void fill(const T& value) { std::fill(begin(), end(), value); }

  index_t lbound(int d = 1) const { return shape_.lo[d - 1]; }
  index_t ubound(int d = 1) const { return shape_.hi[d - 1]; }
  index_t extent(int d = 1) const { return shape_.extent(d - 1); }
  index_t size() const { return shape_.size; }
  T* data() { return data_.get(); }
  const T* data() const { return data_.get(); }
  const std::string& name() const { return name_; }
  T* begin() { return data_.get(); }
  T* end() { return data_.get() + shape_.size; }
  const T* begin() const { return data_.get(); }
  const T* end() const { return data_.get() + shape_.size; }

 private:
  void create(const std::array<Dim, R>& dims, SL where) {
    Shape<R> shape(dims);
    const auto count = static_cast<std::size_t>(shape.size);
    T* memory = count <= std::size_t(-1) / sizeof(T) ? new (std::nothrow) T[count]() : nullptr;
    if (!memory) allocation_stop(count * sizeof(T), "Cannot allocate memory", where);
    data_.reset(memory);
    shape_ = shape;
    allocated_ = true;
    rebind();
  }
  void rebind() { view_ = ArrayView<T, R>(name_, data_.get(), shape_); }

  std::string name_;
  std::unique_ptr<T[]> data_;
  Shape<R> shape_;
  bool allocated_ = false;
  ArrayView<T, R> view_;
};

// The same memory and shape under another name: a routine's own name for its caller's array,
// which failure messages then show. `name` must outlive the view (a string literal).
template <class T, int R>
ArrayView<T, R> renamed(ArrayView<T, R> view, std::string_view name) {
  return ArrayView<T, R>(name, view.data(), view.shape());
}
template <class T, int R>
ArrayView<T, R> renamed(Array<T, R>& array, std::string_view name) {
  return renamed(array.view(), name);
}
template <class T, int R>
ArrayView<const T, R> renamed(const Array<T, R>& array, std::string_view name) {
  return renamed(array.view(), name);
}

}  // namespace platform
