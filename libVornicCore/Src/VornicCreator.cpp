#include "VornicCreator.h"

#include "VornicGeometry.h"
#include "VornicPolygonsTable.h"
#include "VornicTextureCoordinatesTable.h"
#include "VornicVerticiesNormalsTable.h"
#include "VornicVerticiesTable.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace Vornic
{

namespace
{
struct Tables
{
	CVornicGeometry* geometry;
	CVornicVerticiesTable* v;
	CVornicVerticiesNormalsTable* n;
	CVornicPolygonsTable* p;
};

Tables NewGeometry(CVornicDocument* document)
{
	Tables t{CVornicGeometry::Create(document), CVornicVerticiesTable::Create(document, true),
		CVornicVerticiesNormalsTable::Create(document, true), CVornicPolygonsTable::Create(document)};
	t.geometry->SetVerticiesTable(t.v);
	t.geometry->SetVerticiesNormalsTable(t.n);
	t.geometry->SetPolygonsTable(t.p);
	return t;
}

int Push(Tables& t, double x, double y, double z, double nx, double ny, double nz)
{
	t.n->PushBack(nx, ny, nz);
	return static_cast<int>(t.v->PushBack(x, y, z));
}

// A flat quad of four vertices with one normal, as two counter-clockwise triangles.
void Quad(Tables& t, const double (&c)[4][3], double nx, double ny, double nz)
{
	const int a = Push(t, c[0][0], c[0][1], c[0][2], nx, ny, nz);
	Push(t, c[1][0], c[1][1], c[1][2], nx, ny, nz);
	Push(t, c[2][0], c[2][1], c[2][2], nx, ny, nz);
	Push(t, c[3][0], c[3][1], c[3][2], nx, ny, nz);
	t.p->AddPolygon(a, a + 1, a + 2);
	t.p->AddPolygon(a, a + 2, a + 3);
}
} // namespace

SphereCreator::SphereCreator(CVornicVerticiesTable* vertices, CVornicVerticiesNormalsTable* normals, CVornicPolygonsTable* polygons)
	: m_vertices(vertices)
	, m_normals(normals)
	, m_polygons(polygons)
{
}

void SphereCreator::CreateEx(double radius, int segments, int rings)
{
	if (rings < 1 || segments < 1)
		return;
	const double dTheta = std::numbers::pi / rings;
	const double dPhi = 2.0 * std::numbers::pi / segments;
	// Indices are 32-bit, so any ring and segment count the tables can hold works.
	unsigned int i = 0;
	for (int j = 0; j <= rings; ++j)
	{
		const double theta = j * dTheta;
		for (int k = 0; k <= segments; ++k)
		{
			const double phi = k * dPhi;
			CVornic3DVertex v(radius * std::sin(theta) * std::sin(phi), radius * std::cos(theta), radius * std::sin(theta) * std::cos(phi));
			m_vertices->PushBack(v.X(), v.Y(), v.Z());
			v.Normalize();
			m_normals->PushBack(v.X(), v.Y(), v.Z());
			if (j < rings)
			{
				const int s = segments;
				m_polygons->AddPolygon(static_cast<int>(i + s + 1), static_cast<int>(i), static_cast<int>(i + s));
				m_polygons->AddPolygon(static_cast<int>(i + s + 1), static_cast<int>(i + 1), static_cast<int>(i));
				++i;
			}
		}
	}
}

CVornicCreator* CVornicCreator::getInstace()
{
	static CVornicCreator creator;
	return &creator;
}

CVornicGeometry* CVornicCreator::CreateUnitBox(CVornicDocument* document)
{
	Tables t = NewGeometry(document);
	const double h = 0.5;
	Quad(t, {{-h, -h, -h}, {-h, h, -h}, {h, h, -h}, {h, -h, -h}}, 0, 0, -1);
	Quad(t, {{-h, -h, h}, {h, -h, h}, {h, h, h}, {-h, h, h}}, 0, 0, 1);
	Quad(t, {{-h, -h, -h}, {h, -h, -h}, {h, -h, h}, {-h, -h, h}}, 0, -1, 0);
	Quad(t, {{-h, h, -h}, {-h, h, h}, {h, h, h}, {h, h, -h}}, 0, 1, 0);
	Quad(t, {{h, -h, -h}, {h, h, -h}, {h, h, h}, {h, -h, h}}, 1, 0, 0);
	Quad(t, {{-h, -h, -h}, {-h, -h, h}, {-h, h, h}, {-h, h, -h}}, -1, 0, 0);
	return t.geometry;
}

CVornicGeometry* CVornicCreator::CreateUnitCylinder(CVornicDocument* document)
{
	Tables t = NewGeometry(document);
	const int n = 36;
	// Side: a doubled seam column, so that the side can be unrolled.
	for (int k = 0; k <= n; ++k)
	{
		const double a = 2.0 * std::numbers::pi * k / n;
		const double c = std::cos(a);
		const double s = std::sin(a);
		Push(t, c, s, -0.5, c, s, 0);
		Push(t, c, s, 0.5, c, s, 0);
	}
	for (int k = 0; k < n; ++k)
	{
		const int b = 2 * k;
		t.p->AddPolygon(b, b + 2, b + 3);
		t.p->AddPolygon(b, b + 3, b + 1);
	}
	for (int cap = 0; cap < 2; ++cap)
	{
		const double z = cap == 0 ? -0.5 : 0.5;
		const double nz = cap == 0 ? -1.0 : 1.0;
		const int centre = Push(t, 0, 0, z, 0, 0, nz);
		for (int k = 0; k < n; ++k)
		{
			const double a = 2.0 * std::numbers::pi * k / n;
			Push(t, std::cos(a), std::sin(a), z, 0, 0, nz);
		}
		for (int k = 0; k < n; ++k)
		{
			const int a = centre + 1 + k;
			const int b = centre + 1 + (k + 1) % n;
			if (cap == 0)
				t.p->AddPolygon(centre, b, a);
			else
				t.p->AddPolygon(centre, a, b);
		}
	}
	return t.geometry;
}

CVornicGeometry* CVornicCreator::CreateUnitPlane(CVornicDocument* document)
{
	Tables t = NewGeometry(document);
	Push(t, -0.5, -0.5, 0, 0, 0, 1);
	Push(t, 0.5, -0.5, 0, 0, 0, 1);
	Push(t, 0.5, 0.5, 0, 0, 0, 1);
	Push(t, -0.5, 0.5, 0, 0, 0, 1);
	t.p->AddPolygon(0, 1, 2);
	t.p->AddPolygon(0, 2, 3);
	return t.geometry;
}

CVornicGeometry* CVornicCreator::CreateUnitSphere(CVornicDocument* document, int segments, int rings)
{
	Tables t = NewGeometry(document);
	SphereCreator(t.v, t.n, t.p).CreateEx(1.0, segments, rings);
	return t.geometry;
}

CVornicGeometry* CVornicCreator::CreateUnitCone(CVornicDocument* document, int sides)
{
	if (sides < 4)
		sides = 3;
	Tables t = NewGeometry(document);
	const int centre = Push(t, 0, 0, -0.5, 0, 0, -1);
	for (int k = 0; k < sides; ++k)
	{
		const double a = 2.0 * std::numbers::pi * k / sides;
		Push(t, std::cos(a), std::sin(a), -0.5, 0, 0, -1);
	}
	for (int k = 0; k < sides; ++k)
		t.p->AddPolygon(centre, centre + 1 + (k + 1) % sides, centre + 1 + k);
	const double tilt = 0.7071067811865475;
	for (int k = 0; k < sides; ++k)
	{
		const double a0 = 2.0 * std::numbers::pi * k / sides;
		const double a1 = 2.0 * std::numbers::pi * (k + 1) / sides;
		const double am = 0.5 * (a0 + a1);
		const int b = Push(t, std::cos(a0), std::sin(a0), -0.5, tilt * std::cos(a0), tilt * std::sin(a0), tilt);
		Push(t, std::cos(a1), std::sin(a1), -0.5, tilt * std::cos(a1), tilt * std::sin(a1), tilt);
		Push(t, 0, 0, 0.5, tilt * std::cos(am), tilt * std::sin(am), tilt);
		t.p->AddPolygon(b, b + 1, b + 2);
	}
	return t.geometry;
}

CVornicGeometry* CVornicCreator::CreateUnitPyramid(CVornicDocument* document)
{
	Tables t = NewGeometry(document);
	const double h = 0.5;
	const int b = Push(t, -h, -h, -h, 0, 0, -1);
	Push(t, -h, h, -h, 0, 0, -1);
	Push(t, h, h, -h, 0, 0, -1);
	Push(t, h, -h, -h, 0, 0, -1);
	t.p->AddPolygon(b, b + 1, b + 2);
	t.p->AddPolygon(b, b + 2, b + 3);
	const CVornic3DVertex apex(0, 0, h);
	const CVornic3DVertex base[4] = {{-h, -h, -h}, {h, -h, -h}, {h, h, -h}, {-h, h, -h}};
	for (int k = 0; k < 4; ++k)
	{
		const CVornic3DVertex& p0 = base[k];
		const CVornic3DVertex& p1 = base[(k + 1) % 4];
		CVornic3DVertex n = (p1 - p0) ^ (apex - p0);
		n.Normalize();
		const int s = Push(t, p0.X(), p0.Y(), p0.Z(), n.X(), n.Y(), n.Z());
		Push(t, p1.X(), p1.Y(), p1.Z(), n.X(), n.Y(), n.Z());
		Push(t, apex.X(), apex.Y(), apex.Z(), n.X(), n.Y(), n.Z());
		t.p->AddPolygon(s, s + 1, s + 2);
	}
	return t.geometry;
}

CVornicGeometry* CVornicCreator::CreateUnitTorus(double tubeRatio, CVornicDocument* document, CVornicTextureCoordinatesTable* uv,
	int ringSegments, int tubeSegments)
{
	tubeRatio = std::clamp(tubeRatio, 0.001, 0.999);
	if (ringSegments < 4)
		ringSegments = 3;
	if (tubeSegments < 4)
		tubeSegments = 3;
	Tables t = NewGeometry(document);
	for (int i = 0; i <= ringSegments; ++i)
	{
		const double u = 2.0 * std::numbers::pi * i / ringSegments;
		for (int j = 0; j <= tubeSegments; ++j)
		{
			const double v = 2.0 * std::numbers::pi * j / tubeSegments;
			const double nx = std::cos(v) * std::cos(u);
			const double ny = std::cos(v) * std::sin(u);
			const double nz = std::sin(v);
			Push(t, std::cos(u) + tubeRatio * nx, std::sin(u) + tubeRatio * ny, tubeRatio * nz, nx, ny, nz);
			if (uv != nullptr)
				uv->PushBack(static_cast<double>(i) / ringSegments, static_cast<double>(j) / tubeSegments);
		}
	}
	const int stride = tubeSegments + 1;
	for (int i = 0; i < ringSegments; ++i)
		for (int j = 0; j < tubeSegments; ++j)
		{
			const int a = i * stride + j;
			const int b = (i + 1) * stride + j;
			t.p->AddPolygon(a, b, b + 1);
			t.p->AddPolygon(a, b + 1, a + 1);
		}
	return t.geometry;
}

// Each face of the box is a grid of (segments * 2 + 1) steps; every grid point is pulled onto the
// rounded surface: clamped to the inner box (the box shrunk by the radius), then pushed out by
// the radius along the direction from that clamped point.
CVornicGeometry* CVornicCreator::CreateUnitRoundedBox(double depth, double height, double cornerRadius, CVornicDocument* document,
	CVornicTextureCoordinatesTable* uv, int segments)
{
	if (segments < 2)
		segments = 1;
	const double half[3] = {0.5, std::max(depth, 0.001) * 0.5, std::max(height, 0.001) * 0.5};
	const double smallest = std::min({half[0], half[1], half[2]});
	const double r = std::clamp(cornerRadius, 0.0, 0.995 * smallest);
	const double inner[3] = {half[0] - r, half[1] - r, half[2] - r};
	Tables t = NewGeometry(document);
	const int steps = 2 * segments + 1;
	// Faces as (normal axis, sign, u axis, v axis) with u x v along the outward normal.
	static const int faces[6][4] = {{0, 1, 1, 2}, {0, -1, 2, 1}, {1, 1, 2, 0}, {1, -1, 0, 2}, {2, 1, 0, 1}, {2, -1, 1, 0}};
	for (const auto& f : faces)
	{
		const int base = static_cast<int>(t.v->Size());
		for (int a = 0; a <= steps; ++a)
			for (int b = 0; b <= steps; ++b)
			{
				double p[3];
				p[f[0]] = f[1] * half[f[0]];
				p[f[2]] = -half[f[2]] + 2.0 * half[f[2]] * a / steps;
				p[f[3]] = -half[f[3]] + 2.0 * half[f[3]] * b / steps;
				double q[3];
				double d[3];
				for (int k = 0; k < 3; ++k)
				{
					q[k] = std::clamp(p[k], -inner[k], inner[k]);
					d[k] = p[k] - q[k];
				}
				CVornic3DVertex n(d[0], d[1], d[2]);
				if (n.Length() < 1e-12)
				{
					n.SetXYZ(0, 0, 0);
					double axis[3] = {0, 0, 0};
					axis[f[0]] = f[1];
					n.SetXYZ(axis[0], axis[1], axis[2]);
				}
				else
					n.Normalize();
				Push(t, q[0] + r * n.X(), q[1] + r * n.Y(), q[2] + r * n.Z(), n.X(), n.Y(), n.Z());
				if (uv != nullptr)
					uv->PushBack(static_cast<double>(a) / steps, static_cast<double>(b) / steps);
			}
		for (int a = 0; a < steps; ++a)
			for (int b = 0; b < steps; ++b)
			{
				const int i0 = base + a * (steps + 1) + b;
				const int i1 = i0 + steps + 1;
				t.p->AddPolygon(i0, i1, i1 + 1);
				t.p->AddPolygon(i0, i1 + 1, i0 + 1);
			}
	}
	return t.geometry;
}

} // namespace Vornic
