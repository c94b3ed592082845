#pragma once

#include <array>

namespace korvel {

// A camera for wire-frame pictures in view-reference form: view reference point, view plane
// normal, view distance, view-up vector and either a parallel direction of projection or a
// centre of projection, turned into one affine view matrix. The setters only store values;
// MakeViewPlaneTransformation must follow any change before points are transformed. Invalid
// camera values raise NumberedError 5000 and leave the stored value unchanged.
class Draw2DWorld
{
public:
    // Defaults: VRP (0, 0, 0), normal (0, 0, -1), distance 0, up (0, 1, 0), parallel along
    // (0, 0, 1); the matrix is made at once.
    void Initialize();
    void SetViewReferencePoint(double x, double y, double z);
    // Stored normalised; error when the vector is shorter than the tolerance.
    void SetViewPlaneNormal(double x, double y, double z);
    void SetViewDistance(double d);
    // Stored as given; error when |x| + |y| + |z| is below the tolerance.
    void SetViewUp(double x, double y, double z);
    // Parallel projection along the direction; error as for SetViewUp.
    void SetParallel(double x, double y, double z);
    // Perspective projection from the centre; not checked.
    void SetPerspective(double x, double y, double z);
    // Builds the view matrix from the stored camera. Errors: view-up along the normal, centre
    // of projection behind the view plane; a direction of projection lying in the view plane
    // raises a division error (11).
    void MakeViewPlaneTransformation();

    // The projections of a point already in view coordinates; the arguments are updated.
    void ParallelTransform(double &x, double &y, double &z) const;
    void PerspectiveTransform(double &x, double &y, double &z) const;
    // World point to view-plane coordinates with the current projection; arguments updated.
    void ViewPlaneTransform(double &x, double &y, double &z) const;

    // Cell (row, column) of the view matrix, both counted from 1 (tests, tools).
    double Matrix(int row, int column) const { return m_matrix[row - 1][column - 1]; }
    bool IsPerspective() const { return m_perspective; }
    std::array<double, 3> ViewPlaneNormal() const { return m_normal; }
    std::array<double, 3> ViewUp() const { return m_up; }

private:
    void BuildViewPlaneTransformation();
    void SetIdentity();
    void Translate(double a, double b, double c);
    void RotateX(double s, double c);
    void RotateY(double s, double c);
    void RotateZ(double s, double c);
    void MakePerspectiveTransformation();
    void MakeParallelTransformation();

    double m_epsilon = 0.0001;
    std::array<double, 3> m_vrp {0, 0, 0};
    std::array<double, 3> m_normal {0, 0, -1};
    double m_distance = 0;
    std::array<double, 3> m_up {0, 1, 0};
    bool m_perspective = false;
    std::array<double, 3> m_dop {0, 0, 1};
    std::array<double, 3> m_cop {0, 0, 0};
    double m_matrix[3][4] = {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}};
    double m_dx = 0, m_dy = 0, m_dz = 1; // direction of projection in view coordinates
    double m_shx = 0, m_shy = 0;
    double m_cx = 0, m_cy = 0, m_cz = 0; // centre of projection in view coordinates
};

} // namespace korvel
