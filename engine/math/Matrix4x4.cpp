/*
 * Builds placement matrices, chains them and undoes them. TRS writes the scaled, rotated axes into
 * columns 0 to 2 and the translation into column 3, the layout that the header's MultiplyPoint3x4
 * and MultiplyVector read. The product and the inverse work on all sixteen entries, so they don't
 * rely on the bottom row being 0, 0, 0, 1.
 */
#include "engine/math/Matrix4x4.h"

#include <cmath>

namespace engine {

// Each column is where one scaled axis lands, so a point is scaled first, then rotated, then
// moved. q must have unit length: its product with a vector doesn't normalise it, and the columns
// would come out distorted.
Matrix4x4 Matrix4x4::TRS(Vector3 p, Quaternion q, Vector3 s) {
    const Vector3 cx = q * Vector3(s.x, 0, 0), cy = q * Vector3(0, s.y, 0), cz = q * Vector3(0, 0, s.z);
    Matrix4x4 r;
    r.m[0][0] = cx.x, r.m[0][1] = cx.y, r.m[0][2] = cx.z, r.m[0][3] = 0;
    r.m[1][0] = cy.x, r.m[1][1] = cy.y, r.m[1][2] = cy.z, r.m[1][3] = 0;
    r.m[2][0] = cz.x, r.m[2][1] = cz.y, r.m[2][2] = cz.z, r.m[2][3] = 0;
    r.m[3][0] = p.x, r.m[3][1] = p.y, r.m[3][2] = p.z, r.m[3][3] = 1;
    return r;
}

// Entry [c][row] is row `row` of this matrix times column c of o, so A * B applied to a point
// applies B first: a parent's matrix goes left of its child's.
Matrix4x4 Matrix4x4::operator*(const Matrix4x4& o) const {
    Matrix4x4 r;
    for (int c = 0; c < 4; ++c)
        for (int row = 0; row < 4; ++row) {
            float sum = 0;
            for (int k = 0; k < 4; ++k) sum += m[k][row] * o.m[c][k];
            r.m[c][row] = sum;
        }
    return r;
}

Matrix4x4 Matrix4x4::inverse() const {
    // Cofactor expansion on the row-major view a[row][col] = m[col][row].
    float a[16], inv[16];
    for (int row = 0; row < 4; ++row)
        for (int col = 0; col < 4; ++col) a[row * 4 + col] = m[col][row];
    // inv collects the cofactors already transposed, so only the division by the determinant
    // remains.
    inv[0] = a[5] * a[10] * a[15] - a[5] * a[11] * a[14] - a[9] * a[6] * a[15] + a[9] * a[7] * a[14] +
             a[13] * a[6] * a[11] - a[13] * a[7] * a[10];
    inv[4] = -a[4] * a[10] * a[15] + a[4] * a[11] * a[14] + a[8] * a[6] * a[15] - a[8] * a[7] * a[14] -
             a[12] * a[6] * a[11] + a[12] * a[7] * a[10];
    inv[8] = a[4] * a[9] * a[15] - a[4] * a[11] * a[13] - a[8] * a[5] * a[15] + a[8] * a[7] * a[13] +
             a[12] * a[5] * a[11] - a[12] * a[7] * a[9];
    inv[12] = -a[4] * a[9] * a[14] + a[4] * a[10] * a[13] + a[8] * a[5] * a[14] - a[8] * a[6] * a[13] -
              a[12] * a[5] * a[10] + a[12] * a[6] * a[9];
    inv[1] = -a[1] * a[10] * a[15] + a[1] * a[11] * a[14] + a[9] * a[2] * a[15] - a[9] * a[3] * a[14] -
             a[13] * a[2] * a[11] + a[13] * a[3] * a[10];
    inv[5] = a[0] * a[10] * a[15] - a[0] * a[11] * a[14] - a[8] * a[2] * a[15] + a[8] * a[3] * a[14] +
             a[12] * a[2] * a[11] - a[12] * a[3] * a[10];
    inv[9] = -a[0] * a[9] * a[15] + a[0] * a[11] * a[13] + a[8] * a[1] * a[15] - a[8] * a[3] * a[13] -
             a[12] * a[1] * a[11] + a[12] * a[3] * a[9];
    inv[13] = a[0] * a[9] * a[14] - a[0] * a[10] * a[13] - a[8] * a[1] * a[14] + a[8] * a[2] * a[13] +
              a[12] * a[1] * a[10] - a[12] * a[2] * a[9];
    inv[2] = a[1] * a[6] * a[15] - a[1] * a[7] * a[14] - a[5] * a[2] * a[15] + a[5] * a[3] * a[14] +
             a[13] * a[2] * a[7] - a[13] * a[3] * a[6];
    inv[6] = -a[0] * a[6] * a[15] + a[0] * a[7] * a[14] + a[4] * a[2] * a[15] - a[4] * a[3] * a[14] -
             a[12] * a[2] * a[7] + a[12] * a[3] * a[6];
    inv[10] = a[0] * a[5] * a[15] - a[0] * a[7] * a[13] - a[4] * a[1] * a[15] + a[4] * a[3] * a[13] +
              a[12] * a[1] * a[7] - a[12] * a[3] * a[5];
    inv[14] = -a[0] * a[5] * a[14] + a[0] * a[6] * a[13] + a[4] * a[1] * a[14] - a[4] * a[2] * a[13] -
              a[12] * a[1] * a[6] + a[12] * a[2] * a[5];
    inv[3] = -a[1] * a[6] * a[11] + a[1] * a[7] * a[10] + a[5] * a[2] * a[11] - a[5] * a[3] * a[10] -
             a[9] * a[2] * a[7] + a[9] * a[3] * a[6];
    inv[7] = a[0] * a[6] * a[11] - a[0] * a[7] * a[10] - a[4] * a[2] * a[11] + a[4] * a[3] * a[10] +
             a[8] * a[2] * a[7] - a[8] * a[3] * a[6];
    inv[11] = -a[0] * a[5] * a[11] + a[0] * a[7] * a[9] + a[4] * a[1] * a[11] - a[4] * a[3] * a[9] -
              a[8] * a[1] * a[7] + a[8] * a[3] * a[5];
    inv[15] = a[0] * a[5] * a[10] - a[0] * a[6] * a[9] - a[4] * a[1] * a[10] + a[4] * a[2] * a[9] + a[8] * a[1] * a[6] -
              a[8] * a[2] * a[5];
    // Row 0 of a times column 0 of inv reuses four finished cofactors; a plain scale of (2, 3, 4)
    // gives 24.
    const float det = a[0] * inv[0] + a[1] * inv[4] + a[2] * inv[8] + a[3] * inv[12];
    Matrix4x4 r;
    // The test is for exact zero because small determinants can be valid: a uniform scale of 0.001
    // gives about 1e-9 and still inverts.
    if (det == 0 || !std::isfinite(det)) {
        // r starts as the identity, so the zeros must be written out.
        for (auto& col : r.m)
            for (float& v : col) v = 0;
        return r;
    }
    for (int row = 0; row < 4; ++row)
        for (int col = 0; col < 4; ++col) r.m[col][row] = inv[row * 4 + col] / det;
    return r;
}

}  // namespace engine
