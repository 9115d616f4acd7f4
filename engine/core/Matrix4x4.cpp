/*
 * Builds transform and projection matrices, takes them apart again and combines them, leaving most
 * of the arithmetic to glm. The builders feed each other: LookAt is a TRS with unit scale, and
 * rotation() undoes TRS by dividing out lossyScale(). Storage is by column, so whole columns can
 * be handled directly while rows go through glm::row.
 */
#include "engine/core/Matrix4x4.h"

#include <stdexcept>

#include <glm/ext/matrix_clip_space.hpp>
#include <glm/geometric.hpp>
#include <glm/gtc/matrix_access.hpp>
#include <glm/gtc/quaternion.hpp>
#include <glm/matrix.hpp>
#include <glm/trigonometric.hpp>

namespace engine {

namespace {

void CheckIndex(int index) {
    // glm checks an index by assertion at most, so the accessors call this before indexing.
    if (index < 0 || index > 3) throw std::out_of_range("Matrix4x4 index out of range");
}

} // namespace

Matrix4x4::Matrix4x4(const Vector4& column0, const Vector4& column1, const Vector4& column2,
                     const Vector4& column3)
    : m(column0.ToGlm(), column1.ToGlm(), column2.ToGlm(), column3.ToGlm()) {}

Matrix4x4 Matrix4x4::TRS(const Vector3& position, const Quaternion& rotation, const Vector3& scale) {
    // A quaternion that is not of unit length would yield a distorted basis, so it is normalised
    // first.
    glm::mat4 r = glm::mat4_cast(rotation.Normalized().ToGlm());
    glm::mat4 result;
    // Multiplying column c by scale[c] equals the product rotation * scale without a full matrix
    // multiply. The fourth component of these columns is 0 and stays 0.
    for (int c = 0; c < 3; ++c)
        result[c] = r[c] * scale[c];
    result[3] = glm::vec4(position.x, position.y, position.z, 1.0f);
    return Matrix4x4(result);
}

Matrix4x4 Matrix4x4::Translate(const Vector3& offset) {
    Matrix4x4 result;
    result.m[3] = glm::vec4(offset.x, offset.y, offset.z, 1.0f);
    return result;
}

Matrix4x4 Matrix4x4::Rotate(const Quaternion& rotation) {
    return Matrix4x4(glm::mat4_cast(rotation.Normalized().ToGlm()));
}

Matrix4x4 Matrix4x4::Scale(const Vector3& scale) {
    Matrix4x4 result;
    result.m[0][0] = scale.x;
    result.m[1][1] = scale.y;
    result.m[2][2] = scale.z;
    return result;
}

Matrix4x4 Matrix4x4::Perspective(float fovYDegrees, float aspect, float zNear, float zFar) {
    // The LH_NO variants fix handedness and depth range by name, so glm's configuration macros do
    // not change the result.
    return Matrix4x4(glm::perspectiveLH_NO(glm::radians(fovYDegrees), aspect, zNear, zFar));
}

Matrix4x4 Matrix4x4::Ortho(float left, float right, float bottom, float top, float zNear, float zFar) {
    return Matrix4x4(glm::orthoLH_NO(left, right, bottom, top, zNear, zFar));
}

Matrix4x4 Matrix4x4::LookAt(const Vector3& from, const Vector3& to, const Vector3& up) {
    return TRS(from, Quaternion::LookRotation(to - from, up), Vector3::one);
}

Vector3 Matrix4x4::MultiplyPoint(const Vector3& point) const {
    glm::vec4 r = m * glm::vec4(point.x, point.y, point.z, 1.0f);
    // For an affine matrix w is 1 and the divide changes nothing; under a projection, (4, 2, 6)
    // with w = 2 becomes (2, 1, 3). The point must not map to w = 0.
    float inv = 1.0f / r.w;
    return Vector3(r.x * inv, r.y * inv, r.z * inv);
}

Matrix4x4 Matrix4x4::inverse() const {
    // Needs a non-zero determinant, since glm divides by it unchecked.
    return Matrix4x4(glm::inverse(m));
}

Matrix4x4 Matrix4x4::transpose() const {
    return Matrix4x4(glm::transpose(m));
}

float Matrix4x4::determinant() const {
    return glm::determinant(m);
}

bool Matrix4x4::isIdentity() const {
    // The comparison is exact, so a matrix multiplied by its inverse may fail it through rounding.
    return m == glm::mat4(1.0f);
}

Vector4 Matrix4x4::GetColumn(int index) const {
    CheckIndex(index);
    return Vector4::FromGlm(m[index]);
}

Vector4 Matrix4x4::GetRow(int index) const {
    CheckIndex(index);
    return Vector4::FromGlm(glm::row(m, index));
}

void Matrix4x4::SetColumn(int index, const Vector4& column) {
    CheckIndex(index);
    m[index] = column.ToGlm();
}

void Matrix4x4::SetRow(int index, const Vector4& row) {
    CheckIndex(index);
    // This form of glm::row returns a changed copy, so the result must be assigned back.
    m = glm::row(m, index, row.ToGlm());
}

Vector3 Matrix4x4::lossyScale() const {
    // Lengths carry no sign: a scale of (-2, 3, 1) reads back as (2, 3, 1).
    return Vector3(glm::length(glm::vec3(m[0])), glm::length(glm::vec3(m[1])), glm::length(glm::vec3(m[2])));
}

Quaternion Matrix4x4::rotation() const {
    Vector3 scale = lossyScale();
    // A zero-length axis has no direction and would cause a division by zero below.
    if (scale.x == 0.0f || scale.y == 0.0f || scale.z == 0.0f) return Quaternion::identity;
    // Dividing by the lengths leaves unit axes. An unrotated scale of (-2, 3, 1) gives a first
    // axis of (-1, 0, 0) and determinant -1; the flip then restores the identity rotation.
    glm::mat3 r(glm::vec3(m[0]) / scale.x, glm::vec3(m[1]) / scale.y, glm::vec3(m[2]) / scale.z);
    // A mirrored basis has no rotation of its own; flip one axis to get the nearest one.
    if (glm::determinant(r) < 0.0f) r[0] = -r[0];
    return Quaternion::FromGlm(glm::quat_cast(r)).Normalized();
}

Matrix4x4 operator*(const Matrix4x4& a, const Matrix4x4& b) {
    // The right operand acts first: (a * b) * v equals a * (b * v), apart from rounding.
    return Matrix4x4(a.m * b.m);
}

Vector4 operator*(const Matrix4x4& a, const Vector4& v) {
    return Vector4::FromGlm(a.m * v.ToGlm());
}

bool operator==(const Matrix4x4& a, const Matrix4x4& b) {
    return a.m == b.m;
}

} // namespace engine
