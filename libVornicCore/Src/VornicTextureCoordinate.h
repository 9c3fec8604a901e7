/*
 * Declares a small value type for a U, V pair with arithmetic by component. It derives from a
 * referenced base class, so the copy operations are written out to move only the two numbers and
 * leave the base part of each object to itself.
 */
#pragma once

#include "VornicReferenced.h"

namespace Vornic
{

class CVornicArchiveBase;

// A texture coordinate: two doubles U and V.
class CVornicTextureCoordinate : public CVornicReferenced
{
public:
	CVornicTextureCoordinate() = default;
	CVornicTextureCoordinate(double u, double v) : m_u(u), m_v(v) {}
	// The base is built afresh instead of copied from other.
	CVornicTextureCoordinate(const CVornicTextureCoordinate& other) : CVornicReferenced(), m_u(other.m_u), m_v(other.m_v) {}
	CVornicTextureCoordinate& operator=(const CVornicTextureCoordinate& other)
	{
		// The base assignment is left out on purpose of the copy rule above: this object keeps its
		// own base state.
		m_u = other.m_u;
		m_v = other.m_v;
		return *this;
	}
	~CVornicTextureCoordinate() override;

	double U() const { return m_u; }
	double V() const { return m_v; }
	void SetU(double u) { m_u = u; }
	void SetV(double v) { m_v = v; }
	void SetUV(double u, double v)
	{
		m_u = u;
		m_v = v;
	}

	CVornicTextureCoordinate operator+(const CVornicTextureCoordinate& o) const { return CVornicTextureCoordinate(m_u + o.m_u, m_v + o.m_v); }
	CVornicTextureCoordinate operator-(const CVornicTextureCoordinate& o) const { return CVornicTextureCoordinate(m_u - o.m_u, m_v - o.m_v); }
	// Also correct when o is this object: each component is read and written on its own, so (1, 2)
	// becomes (2, 4).
	CVornicTextureCoordinate& operator+=(const CVornicTextureCoordinate& o)
	{
		m_u += o.m_u;
		m_v += o.m_v;
		return *this;
	}
	CVornicTextureCoordinate& operator-=(const CVornicTextureCoordinate& o)
	{
		m_u -= o.m_u;
		m_v -= o.m_v;
		return *this;
	}
	// One factor for both components; scaling U and V differently is done by the table's Scale.
	CVornicTextureCoordinate operator*(double f) const { return CVornicTextureCoordinate(m_u * f, m_v * f); }
	CVornicTextureCoordinate& operator*=(double f)
	{
		m_u *= f;
		m_v *= f;
		return *this;
	}

	// When U can be read but V cannot, U already holds the new value although the result is false.
	bool ReadFromArchive(CVornicArchiveBase* archive) override;
	bool WriteIntoArchive(CVornicArchiveBase* archive) override;

private:
	double m_u = 0.0;
	double m_v = 0.0;
};

} // namespace Vornic
