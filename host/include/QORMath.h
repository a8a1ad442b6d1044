/// \file
/// The host's 2D and 3D math: points, vectors, lines, tolerances.
///
/// Points, vectors and lines are plain values, defined here: QORMathLine2D's
/// projections are inline, for they run once per route segment in a
/// nearest-segment search. The tolerances come from the host's settings and
/// are defined by the host.
///
/// Threading: points, vectors and lines are plain values, usable on any thread;
/// the tolerances read the host's settings: the user-interface thread only.
#pragma once

#include <cmath>

#include "QORHostExport.h"
#include "QORListVal.h"
#include "QORStatus.h"

inline constexpr double QORPI = 3.14159265358979323846;  ///< pi
inline constexpr double QORPIBY4 = QORPI / 4.0;          ///< pi / 4
inline constexpr double QOR3PIBY4 = 3.0 * QORPI / 4.0;   ///< 3 pi / 4

/// The host's 2D point: two doubles, X then Y; (0, 0) by default.
class QOR_HOST_API QORMathPoint2D {
 public:
  constexpr QORMathPoint2D() noexcept = default;
  /// The point (x, y).
  constexpr QORMathPoint2D(double x, double y) noexcept : _x(x), _y(y) {}

  /// The X coordinate.
  constexpr double GetX() const noexcept { return _x; }
  /// The Y coordinate.
  constexpr double GetY() const noexcept { return _y; }
  /// Sets the X coordinate.
  void SetX(double x) noexcept { _x = x; }
  /// Sets the Y coordinate.
  void SetY(double y) noexcept { _y = y; }
  /// Sets both coordinates.
  void SetCoord(double x, double y) noexcept {
    _x = x;
    _y = y;
  }
  /// The Euclidean distance to `other`.
  double DistanceTo(QORMathPoint2D const& other) const noexcept { return std::hypot(other._x - _x, other._y - _y); }

  friend constexpr bool operator==(QORMathPoint2D const& a, QORMathPoint2D const& b) noexcept {
    return a._x == b._x && a._y == b._y;
  }
  friend constexpr bool operator!=(QORMathPoint2D const& a, QORMathPoint2D const& b) noexcept { return !(a == b); }

 private:
  double _x = 0.0;
  double _y = 0.0;
};

/// The host's 3D point: three doubles; (0, 0, 0) by default.
class QOR_HOST_API QORMathPoint {
 public:
  constexpr QORMathPoint() noexcept = default;
  /// The point (x, y, z).
  constexpr QORMathPoint(double x, double y, double z) noexcept : _x(x), _y(y), _z(z) {}

  /// The X coordinate.
  constexpr double GetX() const noexcept { return _x; }
  /// The Y coordinate.
  constexpr double GetY() const noexcept { return _y; }
  /// The Z coordinate.
  constexpr double GetZ() const noexcept { return _z; }
  /// Sets the three coordinates.
  void SetCoord(double x, double y, double z) noexcept {
    _x = x;
    _y = y;
    _z = z;
  }

 private:
  double _x = 0.0;
  double _y = 0.0;
  double _z = 0.0;
};

/// Single-precision 3D point, as the visualization layer uses.
struct QOR_HOST_API QORMathPointf {
  float x = 0.0f;  ///< X
  float y = 0.0f;  ///< Y
  float z = 0.0f;  ///< Z
};

/// Single-precision 2D point (a mouse position, for instance).
struct QOR_HOST_API QORMathPoint2Df {
  float x = 0.0f;  ///< X
  float y = 0.0f;  ///< Y
};

/// The host's 2D vector: two doubles; (0, 0) by default.
class QOR_HOST_API QORMathVector2D {
 public:
  constexpr QORMathVector2D() noexcept = default;
  /// The vector (x, y).
  constexpr QORMathVector2D(double x, double y) noexcept : _x(x), _y(y) {}

  /// The X component.
  constexpr double GetX() const noexcept { return _x; }
  /// The Y component.
  constexpr double GetY() const noexcept { return _y; }
  /// The signed angle in radians from this vector to `other`, positive
  /// counter-clockwise, within -pi to pi; an infinite component points its
  /// vector along that axis. Not a number when a coordinate is not.
  double GetAngleTo(QORMathVector2D const& other) const noexcept {
    double const angle = AngleBetween(*this, other);
    if (!std::isnan(angle)) return angle;
    // An infinite component, or products that overflow: the same directions
    // at a scale where the products are finite.
    return AngleBetween(AtUnitScale(), other.AtUnitScale());
  }

 private:
  static double AngleBetween(QORMathVector2D const& a, QORMathVector2D const& b) noexcept {
    double const cross = a._x * b._y - a._y * b._x;
    double const dot = a._x * b._x + a._y * b._y;
    return std::atan2(cross, dot);
  }
  // The same direction with components of at most 1 in magnitude.
  QORMathVector2D AtUnitScale() const noexcept {
    if (std::isinf(_x) || std::isinf(_y)) {
      return {std::isinf(_x) ? std::copysign(1.0, _x) : 0.0, std::isinf(_y) ? std::copysign(1.0, _y) : 0.0};
    }
    double const largest = std::fmax(std::fabs(_x), std::fabs(_y));
    if (!(largest > 0.0)) return *this;
    return {_x / largest, _y / largest};
  }

  double _x = 0.0;
  double _y = 0.0;
};

/// A line through two points A and B, parameterised so that A is at 0 and B at 1.
class QOR_HOST_API QORMathLine2D {
 public:
  QORMathLine2D() noexcept = default;

  /// E_FAIL when no line can be set: A and B coincide, or a coordinate or the
  /// length is not finite. The line is unchanged then.
  [[nodiscard]] HRESULT Set(QORMathPoint2D const& a, QORMathPoint2D const& b) noexcept;

  /// A, the point at parameter 0; (0, 0) before a successful Set.
  QORMathPoint2D const& GetOrigin() const noexcept { return _a; }
  /// B, the point at parameter 1; (1, 0) before a successful Set.
  QORMathPoint2D GetEnd() const noexcept { return {_a.GetX() + _dx, _a.GetY() + _dy}; }

  /// The foot of the perpendicular from `point`.
  QORMathPoint2D Projection(QORMathPoint2D const& point) const noexcept {
    double parameter = 0.0;
    return Projection(point, parameter);
  }
  /// The foot of the perpendicular from `point`, and its parameter on the line.
  QORMathPoint2D Projection(QORMathPoint2D const& point, double& parameter) const noexcept {
    parameter = ((point.GetX() - _a.GetX()) * _dx + (point.GetY() - _a.GetY()) * _dy) * _inverseSquared;
    return {_a.GetX() + parameter * _dx, _a.GetY() + parameter * _dy};
  }

 private:
  QORMathPoint2D _a;
  double _dx = 1.0;
  double _dy = 0.0;
  double _inverseSquared = 1.0;
};

/// A 1-based list of 2D points.
using QORListValQORMathPoint2D = QORListVal<QORMathPoint2D>;

/// The host's geometric tolerances, as the host's settings give them now. A
/// default-constructed tolerance takes the host's current values; it may
/// report an error (ReportsError), which the caller hands to
/// QORToleranceError before it reads any value. The values stay readable
/// either way. Not a plain value: the host defines its operations.
class QOR_HOST_API QORTolerance {
 public:
  QORTolerance() noexcept;

  /// The tolerance on lengths: two lengths closer than this are equal.
  double GetLengthTolerance() const noexcept;
  /// The smallest horizontal distance over which a point is snapped to a
  /// reference height.
  double GetSnapGuard() const noexcept;
  /// 1 when the host reported an error while making the tolerance, else 0.
  int ReportsError() const noexcept;

 private:
  double _length;
  double _snapGuard;
  bool _error;
};

/// The host's handling of a tolerance that reported an error: the host tells
/// the user in its own way and returns. It neither throws nor aborts, and it
/// changes nothing in `tolerance`, whose values the caller may go on reading.
QOR_HOST_API void QORToleranceError(QORTolerance const& tolerance);

/// The host's default tolerance. The reference stays valid for the life of
/// the process; its values follow the host's settings, so read them when
/// they are needed rather than keeping copies.
QOR_HOST_API QORTolerance const& QORGetDefaultTolerance();
