/*
 * Checks the archive primitives, transforms, geometry and mesh clean-up against values worked out
 * by hand. The archive tests compare written bytes exactly and feed literal bytes to a separate
 * reader, so a mistake shared by writer and reader can't cancel out. The other tests call one
 * operation at a time on small inputs with exact or near-exact answers. Each test builds its own
 * objects, but steps within a test often reuse earlier results, so their order matters.
 */
#include "OpenNurbsLite/ON_BinaryArchive.h"
#include "OpenNurbsLite/ON_Xform.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{

using Bytes = std::vector<unsigned char>;

} // namespace

TEST(OpenNurbsLiteArchive, PrimitiveBytes)
{
	ON_BufferArchive w(ON_ArchiveMode::write);
	EXPECT_TRUE(w.WriteInt(1u));
	EXPECT_TRUE(w.WriteInt(-2));
	EXPECT_TRUE(w.WriteBool(true));
	EXPECT_TRUE(w.WriteBool(false));
	EXPECT_TRUE(w.WriteDouble(1.0));
	EXPECT_TRUE(w.WriteChar(0xAB));
	EXPECT_TRUE(w.WriteString(ON_wString(L"")));
	EXPECT_TRUE(w.WriteString(ON_wString(L"A\x1F600")));
	// U+1F600 less 0x10000 is 0xF600, which splits into the units 0xD83D and 0xDE00. With 'A' and
	// the terminator that makes a count of 4.
	const Bytes expected = {1, 0, 0, 0, 0xFE, 0xFF, 0xFF, 0xFF, 1, 0, 0, 0, 0, 0, 0, 0, 0xF0, 0x3F, 0xAB, 0, 0, 0, 0,
		4, 0, 0, 0, 0x41, 0, 0x3D, 0xD8, 0x00, 0xDE, 0, 0};
	EXPECT_EQ(w.Buffer(), expected);

	ON_BufferArchive r(ON_ArchiveMode::read, expected);
	unsigned int u = 0;
	int i = 0;
	// Starting values differ from the expected ones, so a read that succeeds without storing
	// anything is caught.
	bool b1 = false, b2 = true;
	double d = 0;
	unsigned char c = 0;
	ON_wString s1(L"x"), s2;
	EXPECT_TRUE(r.ReadInt(&u) && r.ReadInt(&i) && r.ReadBool(&b1) && r.ReadBool(&b2) && r.ReadDouble(&d) &&
		r.ReadChar(&c) && r.ReadString(s1) && r.ReadString(s2));
	EXPECT_EQ(u, 1u);
	EXPECT_EQ(i, -2);
	EXPECT_TRUE(b1);
	EXPECT_FALSE(b2);
	EXPECT_EQ(d, 1.0);
	EXPECT_EQ(c, 0xAB);
	EXPECT_TRUE(s1.IsEmpty());
	EXPECT_EQ(s2.Str(), std::wstring(L"A\x1F600"));
	EXPECT_FALSE(r.ReadChar(&c)); // exhausted
}

TEST(OpenNurbsLiteArchive, InvalidTextAndDamagedStrings)
{
	ON_BufferArchive w(ON_ArchiveMode::write);
	std::wstring bad;
	bad.push_back(static_cast<wchar_t>(0xD800));
	bad.push_back(static_cast<wchar_t>(0x110000));
	EXPECT_TRUE(w.WriteString(ON_wString(bad)));
	// Two replacement characters plus the terminator give the count 3.
	EXPECT_EQ(w.Buffer(), (Bytes{3, 0, 0, 0, 0xFD, 0xFF, 0xFD, 0xFF, 0, 0}));

	// An unpaired surrogate reads as U+FFFD; an absurd count fails without reading on.
	ON_BufferArchive lone(ON_ArchiveMode::read, Bytes{2, 0, 0, 0, 0x00, 0xDC, 0, 0});
	ON_wString s(L"keep");
	EXPECT_TRUE(lone.ReadString(s));
	EXPECT_EQ(s.Str(), std::wstring(1, static_cast<wchar_t>(0xFFFD)));

	// The count claims 4294967295 units, but only two bytes follow it.
	ON_BufferArchive huge(ON_ArchiveMode::read, Bytes{0xFF, 0xFF, 0xFF, 0xFF, 0x41, 0});
	ON_wString kept(L"keep");
	EXPECT_FALSE(huge.ReadString(kept));
	EXPECT_EQ(kept.Str(), std::wstring(L"keep"));

	// Writes on a reading archive and reads on a writing one fail.
	EXPECT_FALSE(huge.WriteInt(1u));
	unsigned int u;
	EXPECT_FALSE(w.ReadInt(&u));
}

TEST(OpenNurbsLiteXform, InverseDeterminantAndProducts)
{
	// Row by row: scales 2, 3, 4 on the diagonal and the translation (1, 2, 3) in the last column.
	// The determinant is 2 * 3 * 4 = 24, and (1, 1, 1) maps to (2 + 1, 3 + 2, 4 + 3).
	const double v[16] = {2, 0, 0, 1, 0, 3, 0, 2, 0, 0, 4, 3, 0, 0, 0, 1};
	const ON_Xform m(v);
	EXPECT_DOUBLE_EQ(m.Determinant(), 24.0);
	EXPECT_TRUE((m * m.Inverse()).IsIdentity(1e-12));
	const ON_3dPoint p = m * ON_3dPoint(1, 1, 1);
	EXPECT_EQ(p.x, 3.0);
	EXPECT_EQ(p.y, 5.0);
	EXPECT_EQ(p.z, 7.0);

	ON_Xform t(v);
	t.Transpose();
	EXPECT_EQ(t[3][0], 1.0);
	EXPECT_EQ(t[0][3], 0.0);

	ON_Xform singular = ON_Xform::DiagonalTransformation(1, 0, 1);
	// A failed inversion doesn't keep the old matrix; it leaves all zeros.
	EXPECT_FALSE(singular.Invert());
	EXPECT_EQ(singular, ON_Xform::Zero());
	EXPECT_LT(ON_Xform::DiagonalTransformation(-1, 1, 1).Determinant(), 0.0);
	EXPECT_FALSE(ON_Xform::TranslationTransformation(0, 0, 1e-8).IsIdentity(1e-9));
	EXPECT_TRUE(ON_Xform::TranslationTransformation(0, 0, 1e-10).IsIdentity(1e-9));
}

#include "OpenNurbsLite/ON_Geometry.h"
#include "OpenNurbsLite/ON_Mesh.h"

TEST(ON_Geometry, LengthScalesAndBoxIntersectionUsesSlabs)
{
	// Squaring these components directly would overflow to infinity here, and underflow to zero in
	// the next check.
	EXPECT_DOUBLE_EQ(ON_3dVector(3e300, 4e300, 0).Length(), 5e300);
	EXPECT_DOUBLE_EQ(ON_3dVector(3e-300, 4e-300, 0).Length(), 5e-300);
	const ON_BoundingBox box(ON_3dPoint(0, 0, 0), ON_3dPoint(1, 1, 1));
	double t0 = 0;
	double t1 = 0;
	// x runs as -1 + 0.5t, reaching 0 at t = 2 and 1 at t = 4. Both lie past the line's end point
	// at t = 1, so the line counts as infinite.
	ASSERT_TRUE(box.Intersection(ON_Line(ON_3dPoint(-1, 0.5, 0.5), ON_3dPoint(-0.5, 0.5, 0.5)), &t0, &t1));
	EXPECT_DOUBLE_EQ(t0, 2.0);
	EXPECT_DOUBLE_EQ(t1, 4.0);
	// The line is parallel to the y slab and outside it, so no t can bring it in.
	EXPECT_FALSE(box.Intersection(ON_Line(ON_3dPoint(-1, 2, 0.5), ON_3dPoint(2, 2, 0.5)), &t0, &t1));
	// The normal has length 2 and must be unitized: otherwise the distance below would be -4.
	const ON_Plane plane(ON_3dPoint(0, 0, 1), ON_3dVector(0, 0, 2));
	EXPECT_DOUBLE_EQ(plane.DistanceTo(ON_3dPoint(5, 5, -1)), -2.0);
}

TEST(ON_Geometry, QuaternionRotationAngleRunsToTwoPiAndNeedsAVectorPart)
{
	double angle = -1;
	ON_3dVector axis;
	// The scalar part is the cosine of half the angle, so 2.5 stands for 5 radians, which is not
	// folded back below pi.
	ASSERT_TRUE(ON_Quaternion(std::cos(2.5), 0, 0, std::sin(2.5)).GetRotation(angle, axis));
	EXPECT_NEAR(angle, 5.0, 1e-12);
	EXPECT_NEAR(axis.z, 1.0, 1e-12);
	// Length 2 rather than 1: the angle is still pi and the axis still comes out as a unit vector.
	ASSERT_TRUE(ON_Quaternion(0, 0, 2, 0).GetRotation(angle, axis));
	EXPECT_NEAR(angle, 3.141592653589793, 1e-12);
	EXPECT_NEAR(axis.y, 1.0, 1e-12);
	EXPECT_FALSE(ON_Quaternion(-1, 0, 0, 0).GetRotation(angle, axis));
	EXPECT_EQ(angle, 0.0);
	EXPECT_EQ(axis.z, 1.0);
}

TEST(ON_Mesh, CombineIdenticalVerticesRenumbersAndDropsDegenerateFaces)
{
	ON_Mesh mesh;
	mesh.m_V = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 0, 0}, {1, 1, 0}};
	ON_MeshFace a;
	// A triangle repeats its third corner in the fourth slot.
	a.vi[0] = 0, a.vi[1] = 1, a.vi[2] = 2, a.vi[3] = 2;
	ON_MeshFace b;
	b.vi[0] = 3, b.vi[1] = 4, b.vi[2] = 2, b.vi[3] = 2;
	ON_MeshFace degenerate;
	// Vertices 1 and 3 coincide, so after merging this face has only two distinct corners.
	degenerate.vi[0] = 1, degenerate.vi[1] = 3, degenerate.vi[2] = 4, degenerate.vi[3] = 4;
	mesh.m_F = {a, b, degenerate};
	std::map<int, int> faceMap;
	mesh.CombineIdenticalVertices(true, true, &faceMap);
	EXPECT_EQ(mesh.m_V.size(), 4u);
	ASSERT_EQ(mesh.m_F.size(), 2u);
	EXPECT_EQ(mesh.m_F[1].vi[0], 1);
	// Maps old face indices to new ones; the dropped face 2 has no entry.
	EXPECT_EQ(faceMap, (std::map<int, int>{{0, 0}, {1, 1}}));
	double n[3];
	ASSERT_TRUE(mesh.FaceNormal(0, n));
	EXPECT_EQ(n[2], 1.0);
}

TEST(OpenNurbsLiteMesh, FaceNormalsAndUnitizing)
{
	ON_Mesh mesh;
	mesh.m_V = {{0, 0, 0}, {2, 0, 0}, {0, 2, 0}};
	ON_MeshFace triangle;
	triangle.vi[0] = 0, triangle.vi[1] = 1, triangle.vi[2] = 2, triangle.vi[3] = 2;
	ON_MeshFace outside = triangle;
	outside.vi[2] = outside.vi[3] = 7;
	mesh.m_F = {triangle, outside};
	// A face whose corner is not a vertex has no normal (and is not read out of bounds).
	ASSERT_TRUE(mesh.ComputeFaceNormals());
	ASSERT_TRUE(mesh.HasFaceNormals());
	EXPECT_EQ(mesh.m_FN[0].z, 1.0f);
	EXPECT_EQ(mesh.m_FN[1].x, 0.0f);
	EXPECT_EQ(mesh.m_FN[1].z, 0.0f);
	// The zero normal stays zero without failing the call, and (0, 4, 3) has length 5, giving y =
	// 0.8.
	mesh.m_N = {{3, 0, 0}, {0, 0, 0}, {0, 4, 3}};
	EXPECT_TRUE(mesh.UnitizeVertexNormals());
	EXPECT_EQ(mesh.m_N[0].x, 1.0f);
	EXPECT_EQ(mesh.m_N[1].x, 0.0f);
	EXPECT_NEAR(mesh.m_N[2].y, 0.8f, 1e-7);
	// Merging renumbers the faces, so their normals are dropped.
	mesh.m_V.push_back({0, 0, 0});
	mesh.m_F = {triangle};
	// Rebuilds normals for the single remaining face, so the merge starts with current ones to
	// drop.
	mesh.ComputeFaceNormals();
	mesh.CombineIdenticalVertices(true, true, nullptr);
	EXPECT_FALSE(mesh.HasFaceNormals());
}
