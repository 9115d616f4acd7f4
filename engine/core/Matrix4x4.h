#pragma once

#include "engine/core/Quaternion.h"
#include "engine/core/Vector.h"

#include <glm/mat4x4.hpp>

namespace engine {

// 4x4 matrix, column-major (a thin wrapper of glm::mat4): column j is m[j], element (row, col) is
// m[col][row]. Points are columns multiplied on the right: M * p.
struct Matrix4x4 {
    glm::mat4 m{1.0f};

    // Identity.
    Matrix4x4() = default;
    explicit Matrix4x4(const glm::mat4& value) : m(value) {}
    Matrix4x4(const Vector4& column0, const Vector4& column1, const Vector4& column2, const Vector4& column3);

    static const Matrix4x4 identity;
    static const Matrix4x4 zero;

    float operator()(int row, int column) const { return m[column][row]; }
    float& operator()(int row, int column) { return m[column][row]; }

    // Translation * rotation * scale: scales first, then rotates, then moves.
    static Matrix4x4 TRS(const Vector3& position, const Quaternion& rotation, const Vector3& scale);
    static Matrix4x4 Translate(const Vector3& offset);
    static Matrix4x4 Rotate(const Quaternion& rotation);
    static Matrix4x4 Scale(const Vector3& scale);

    // Left-handed view space (the camera looks down +Z, +Y up) to OpenGL clip space: x, y and depth
    // in -1..1 after the divide, near plane at depth -1, far plane at +1.
    static Matrix4x4 Perspective(float fovYDegrees, float aspect, float zNear, float zFar);
    static Matrix4x4 Ortho(float left, float right, float bottom, float top, float zNear, float zFar);
    // Camera-to-world: the camera at from, its +Z toward to, +Y as close to up as possible. Invert it
    // for a view matrix.
    static Matrix4x4 LookAt(const Vector3& from, const Vector3& to, const Vector3& up);

    // Full 4x4 transform with the perspective divide.
    Vector3 MultiplyPoint(const Vector3& point) const;
    // Affine transform: ignores the projective row.
    Vector3 MultiplyPoint3x4(const Vector3& point) const {
        glm::vec3 r = glm::vec3(m[0]) * point.x + glm::vec3(m[1]) * point.y + glm::vec3(m[2]) * point.z +
                      glm::vec3(m[3]);
        return Vector3::FromGlm(r);
    }
    // Rotation and scale only.
    Vector3 MultiplyVector(const Vector3& vector) const {
        glm::vec3 r = glm::vec3(m[0]) * vector.x + glm::vec3(m[1]) * vector.y + glm::vec3(m[2]) * vector.z;
        return Vector3::FromGlm(r);
    }

    Matrix4x4 inverse() const;
    Matrix4x4 transpose() const;
    float determinant() const;
    bool isIdentity() const;

    Vector4 GetColumn(int index) const;
    Vector4 GetRow(int index) const;
    void SetColumn(int index, const Vector4& column);
    void SetRow(int index, const Vector4& row);
    // The translation column.
    Vector3 GetPosition() const { return Vector3(m[3][0], m[3][1], m[3][2]); }
    // The rotation of the upper 3x3 (scale removed); meaningful for TRS matrices.
    Quaternion rotation() const;
    // Lengths of the first three columns.
    Vector3 lossyScale() const;

    const glm::mat4& ToGlm() const { return m; }
    static Matrix4x4 FromGlm(const glm::mat4& value) { return Matrix4x4(value); }
};

inline const Matrix4x4 Matrix4x4::identity{};
inline const Matrix4x4 Matrix4x4::zero{glm::mat4(0.0f)};

Matrix4x4 operator*(const Matrix4x4& a, const Matrix4x4& b);
Vector4 operator*(const Matrix4x4& a, const Vector4& v);
// Exact element-wise equality.
bool operator==(const Matrix4x4& a, const Matrix4x4& b);
inline bool operator!=(const Matrix4x4& a, const Matrix4x4& b) {
    return !(a == b);
}

} // namespace engine
