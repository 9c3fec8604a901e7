#pragma once

#include "VornicReferenced.h"

namespace Vornic
{

class CVornicArchiveBase;
class CVornicMatrix;
class CVornicTransform;

// The 3D point and vector of three doubles. Whether a value is a point or a direction depends
// only on the operation applied to it.
class CVornic3DVertex : public CVornicReferenced
{
public:
	CVornic3DVertex();
	CVornic3DVertex(double x, double y, double z);
	CVornic3DVertex(const CVornic3DVertex& other);
	CVornic3DVertex& operator=(const CVornic3DVertex& other);
	~CVornic3DVertex() override;

	bool ReadFromArchive(CVornicArchiveBase* archive) override;
	bool WriteIntoArchive(CVornicArchiveBase* archive) override;

	double X() const { return m_x; }
	double Y() const { return m_y; }
	double Z() const { return m_z; }
	void SetX(double x) { m_x = x; }
	void SetY(double y) { m_y = y; }
	void SetZ(double z) { m_z = z; }
	void SetXYZ(double x, double y, double z);

	CVornic3DVertex operator+(const CVornic3DVertex& other) const;
	CVornic3DVertex& operator+=(const CVornic3DVertex& other);
	CVornic3DVertex operator-(const CVornic3DVertex& other) const;
	CVornic3DVertex& operator-=(const CVornic3DVertex& other);
	CVornic3DVertex operator*(double factor) const;
	CVornic3DVertex& operator*=(double factor);
	CVornic3DVertex operator/(double divisor) const;
	CVornic3DVertex& operator/=(double divisor);
	// Dot product.
	double operator*(const CVornic3DVertex& other) const;
	// Cross product this x other.
	CVornic3DVertex operator^(const CVornic3DVertex& other) const;
	// A copy transformed as a point.
	CVornic3DVertex operator*(const CVornicMatrix& matrix) const;

	double Length() const;
	double Length2() const;
	double Distance(const CVornic3DVertex& other) const;
	bool IsNormalized() const;

	// Unit length; a vector too short to scale up in ten steps becomes (0, 0.85, 0).
	void Normalize();
	void FilterNearZero();
	void ModifyByTransform(const CVornicMatrix& matrix);
	void ModifyByTransform(CVornicTransform* transform);
	void ModifyByTransformAsVector(const CVornicMatrix& matrix);
	// Applies the upper-left 3x3 part of the matrix only, as to a direction: no translation and no
	// projective weight act on it, and it keeps the length the matrix gives it.
	void ModifyByLinearPart(const CVornicMatrix& matrix);

	CVornic3DVertex ProjectPointToPlane(const CVornic3DVertex& origin, const CVornic3DVertex& normal) const;
	double ComputeDistanceToPlane(const CVornic3DVertex& origin, const CVornic3DVertex& normal, const CVornicMatrix& matrix) const;

	bool operator==(const CVornic3DVertex& other) const;
	bool operator!=(const CVornic3DVertex& other) const;
	bool operator<(const CVornic3DVertex& other) const;
	bool operator<=(const CVornic3DVertex& other) const;
	bool operator>(const CVornic3DVertex& other) const;
	bool operator>=(const CVornic3DVertex& other) const;

private:
	double m_x = 0.0;
	double m_y = 0.0;
	double m_z = 0.0;
};

// An oriented point: a position and a unit direction.
class CVornicNormal : public CVornicArchivable
{
public:
	CVornicNormal();
	CVornicNormal(const CVornic3DVertex& point, const CVornic3DVertex& direction);
	CVornicNormal(const CVornicNormal& other);
	CVornicNormal& operator=(const CVornicNormal& other);
	~CVornicNormal() override;

	bool ArchiveReadWrite(CVornicArchiveBase& archive) override;
	virtual void ModifyByTransform(const CVornicMatrix& matrix);

	bool operator==(const CVornicNormal& other) const;

	CVornic3DVertex& Point() { return m_point; }
	CVornic3DVertex& Direction() { return m_direction; }
	const CVornic3DVertex& Point() const { return m_point; }
	const CVornic3DVertex& Direction() const { return m_direction; }

private:
	CVornic3DVertex m_point;
	CVornic3DVertex m_direction;
};

} // namespace Vornic
