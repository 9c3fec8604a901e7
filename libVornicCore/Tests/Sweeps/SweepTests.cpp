/*
 * Runs the sweep evaluator on small profiles and paths and checks the meshes, caps, materials and
 * messages that result. The fixture installs a CapEvaluator that supplies curve normals and cap
 * triangles and counts the caps it makes; one test removes it to see the plain behaviour. The
 * helpers read the children of the target node back as triangles, and CheckClosure welds these by
 * position to decide whether separate pieces and caps form one solid. Many checks index into the
 * child list, so they depend on the order in which pieces and caps are attached.
 */
#include "SweepFixture.h"

#include "Vornic3DPolygon.h"
#include "VornicMaterial.h"
#include "VornicBasicGeneralMaterial.h"
#include "VornicMessage.h"
#include "VornicMessageManager.h"
#include "VornicPolygonsTable.h"
#include "VornicSweepEvaluator.h"
#include "VornicTextureCoordinatesTable.h"

#include <cmath>
#include <map>
#include <tuple>

using namespace Vornic;
using namespace VornicTest;

namespace
{

// One mesh triangle with its corner positions and the normal stored for each corner, widened from
// the mesh's floats.
struct Triangle
{
	CVornic3DVertex p[3];
	CVornic3DVertex normal[3];
};

// Reads positions as the mesh stores them and applies no transform, so triangles of several
// objects can be combined only if their meshes share one coordinate frame.
std::vector<Triangle> Triangles(CVornic3DObject* object)
{
	std::vector<Triangle> out;
	CVornicMeshRef mesh(object);
	for (int i = 0; i < mesh.GetTrianglesCount(); ++i)
	{
		int corner[3];
		mesh.GetTriangleAt(i, corner[0], corner[1], corner[2]);
		Triangle t;
		for (int k = 0; k < 3; ++k)
		{
			float x, y, z;
			mesh.GetVertexAt(corner[k], x, y, z);
			t.p[k] = CVornic3DVertex(x, y, z);
			mesh.GetNormalAt(corner[k], x, y, z);
			t.normal[k] = CVornic3DVertex(x, y, z);
		}
		out.push_back(t);
	}
	return out;
}

// Keeps the order of the child list and drops children that are not 3D objects.
std::vector<CVornic3DObject*> Children(CVornicTransformNode* node)
{
	std::vector<CVornicSceneNode*> children;
	node->Children(children, false);
	std::vector<CVornic3DObject*> objects;
	for (CVornicSceneNode* child : children)
		if (auto* object = dynamic_cast<CVornic3DObject*>(child))
			objects.push_back(object);
	return objects;
}

// Every directed edge of the welded triangles must be met once in each direction: the surface
// is closed and its winding consistent.
struct Closure
{
	bool closed = true;
	double volume = 0.0;
	size_t triangles = 0;
};

// Gives corners an id by position, since pieces and caps do not share vertices, then counts
// directed edges over all the objects together. Passing a single piece of a capped sweep would
// therefore report an open surface.
Closure CheckClosure(const std::vector<CVornic3DObject*>& objects)
{
	using Key = std::tuple<long long, long long, long long>;
	std::map<Key, int> ids;
	auto id = [&ids](const CVornic3DVertex& p) {
		// Positions are rounded to steps of 1e-4, which absorbs float noise: x = 0.50003 and x =
		// 0.5 both become 5000 and get the same id.
		const Key key{std::llround(p.X() * 1e4), std::llround(p.Y() * 1e4), std::llround(p.Z() * 1e4)};
		// When the key is already present, emplace changes nothing and returns the existing entry,
		// so the size offered as a new id is used only for a new position.
		return ids.emplace(key, static_cast<int>(ids.size())).first->second;
	};
	std::map<std::pair<int, int>, int> edges;
	Closure result;
	for (CVornic3DObject* object : objects)
		for (const Triangle& t : Triangles(object))
		{
			const int a = id(t.p[0]), b = id(t.p[1]), c = id(t.p[2]);
			// Slivers thinner than the welding step (a piece boundary next to a sample) vanish.
			if (a == b || b == c || c == a)
				continue;
			++edges[{a, b}];
			++edges[{b, c}];
			++edges[{c, a}];
			// The signed volume of the tetrahedron from the origin to this triangle. Over a closed
			// surface the parts outside cancel, and the sum is the enclosed volume, positive when
			// the winding faces out and negative when it faces in.
			result.volume += t.p[0] * (t.p[1] ^ t.p[2]) / 6.0;
			++result.triangles;
		}
	for (const auto& [edge, count] : edges)
	{
		// A lookup with find leaves the map as it is, while operator[] would insert the missing
		// reverse edge into the map being walked. A missing reverse edge means a hole, and a count
		// above 1 means a neighbour wound the wrong way or a doubled face.
		const auto back = edges.find({edge.second, edge.first});
		if (count != 1 || back == edges.end() || back->second != 1)
		{
			result.closed = false;
		}
	}
	return result;
}

CVornicMatrix TurnZOnto(const CVornic3DVertex& direction)
{
	return CVornicMatrix::CreateRotation(CVornic3DVertex(0, 0, 1), direction, CVornic3DVertex());
}

// Records the attribute messages in the order they arrive, so a test can compare the whole
// sequence.
struct Listener
{
	void OnMessage(CVornicMessage& message)
	{
		Entry entry;
		message.GetNamedValue(CVornicString(L"sceneNode"), entry.node);
		message.GetNamedValue(CVornicString(L"attributeName"), entry.name);
		message.GetNamedValue(CVornicString(L"attributeCategory"), entry.category);
		message.GetNamedValue(CVornicString(L"attributeValueObject"), entry.value);
		received.push_back(entry);
	}
	struct Entry
	{
		CVornicSceneNode* node = nullptr;
		CVornicString name;
		CVornicString category;
		// Starts as a pointer that is neither null nor a node, so a message that really carries a
		// null value can be told from one in which the value was never set. It is only compared,
		// never dereferenced.
		CVornicSceneNode* value = reinterpret_cast<CVornicSceneNode*>(1);
	};
	std::vector<Entry> received;
};

class Sweeps : public SweepFixture
{
};

} // namespace

// A square swept along a quarter arc: the pieces and the two caps close into one solid whose
// winding faces out, and the mesh carries texture coordinates that run along the path.
TEST_F(Sweeps, SquareAlongArcGivesClosedTexturedSolidWithCaps)
{
	for (bool clockwise : {false, true})
	{
		CVornicTransformNode* node = CVornicTransformNode::Create(m_document);
		CVornicLinePath* path = Arc(5.0, 0.0, kPi / 2);
		CVornicLinePath* profile = Square(clockwise);
		// Placed across the path's start, facing along it.
		profile->SetLocalMatrix(TurnZOnto(CVornic3DVertex(0, 1, 0)));
		// Both turns of the loop share the fixture's evaluator, so its count has to start again
		// for each sweep.
		m_evaluator.caps = 0;
		// The last argument is the number of pieces: 2 pieces and 2 caps make the 4 children
		// expected below.
		ASSERT_TRUE(CVornicSweepEvaluator::EvaluateSweep(node, path, profile, true, eFollowerAlignmentMode_Normal, 0.0, 2));
		EXPECT_EQ(m_evaluator.caps, 2);
		const std::vector<CVornic3DObject*> objects = Children(node);
		ASSERT_EQ(objects.size(), 4u) << clockwise;

		// The volume check below allows 2 percent, about 0.157 of 7.854, because flat facets only
		// approximate the arc. It also catches a solid wound inside out, whose volume would be
		// negative.
		const Closure closure = CheckClosure(objects);
		EXPECT_TRUE(closure.closed) << clockwise;
		// Pappus: the square's area times the length its centre travels.
		EXPECT_NEAR(closure.volume, 5.0 * kPi / 2, 0.02 * 5.0 * kPi / 2) << clockwise;

		// Children: piece 0, the beginning cap, piece 1, the end cap. The swept pieces have
		// outward normals and full texture tables.
		for (size_t i : {0u, 2u})
		{
			CVornicMeshRef mesh(objects[i]);
			EXPECT_TRUE(mesh.TexelsExist());
			// The start values lie far outside the expected coordinates, so the first vertex
			// replaces both.
			float vMin = 1e9f, vMax = -1e9f;
			for (int k = 0; k < mesh.GetVertexCount(); ++k)
			{
				float u, v;
				mesh.GetTexelAt(k, u, v);
				EXPECT_GE(u, 0.0f);
				EXPECT_LE(u, 1.0f);
				vMin = std::min(vMin, v);
				vMax = std::max(vMax, v);
			}
			// Checked for each piece on its own, so v has to start again at 0 in the second piece
			// rather than carry on from the first.
			EXPECT_EQ(vMin, 0.0f);
			EXPECT_GT(vMax, 0.0f);
			for (const Triangle& t : Triangles(objects[i]))
			{
				const CVornic3DVertex face = (t.p[1] - t.p[0]) ^ (t.p[2] - t.p[0]);
				// A triangle with almost no area has no dependable face direction to compare with
				// the normal.
				if (face.Length() < 1e-6)
					continue;
				EXPECT_GT(face * t.normal[0], 0.0) << clockwise;
			}
		}
		// Caps get texture coordinates of their own.
		for (size_t i : {1u, 3u})
			EXPECT_TRUE(CVornicMeshRef(objects[i]).TexelsExist());
	}
}

// A refused sweep has to return false and also leave the node without children, which the last
// line checks once for all the calls.
TEST_F(Sweeps, CountsAndInputsThatSweepNothing)
{
	CVornicTransformNode* node = CVornicTransformNode::Create(m_document);
	CVornicLinePath* path = Polyline({{0, 0, 0}, {0, 0, 4}});
	CVornicLinePath* profile = Square();
	EXPECT_FALSE(CVornicSweepEvaluator::EvaluateSweep(node, path, profile, true, eFollowerAlignmentMode_Normal, 0.0, 0));
	EXPECT_FALSE(CVornicSweepEvaluator::EvaluateSweep(node, path, profile, true, eFollowerAlignmentMode_Normal, 0.0, -1));
	EXPECT_FALSE(CVornicSweepEvaluator::EvaluateSweep(nullptr, path, profile, true, eFollowerAlignmentMode_Normal, 0.0, 1));
	CVornicLinePath* bare = CVornicLinePath::Create(m_document);
	// The basic path here is a bare segment instead of a composite holding one, and that alone is
	// enough for the sweep to be refused.
	bare->SetBasicPath(new CVornicBasicPathLineSegment(CVornicNormal(), CVornicNormal(CVornic3DVertex(0, 0, 1), CVornic3DVertex(0, 0, 1))));
	EXPECT_FALSE(CVornicSweepEvaluator::EvaluateSweep(node, bare, profile, true, eFollowerAlignmentMode_Normal, 0.0, 1));
	EXPECT_TRUE(Children(node).empty());
}

// Caps only where a closed planar profile meets the open ends of a path.
TEST_F(Sweeps, CapsOnlyForClosedPlanarProfilesAlongOpenPaths)
{
	// One profile and path combination, with the number of pieces asked for and the number of caps
	// expected. The child count must be their sum, for example 3 + 2 = 5 in the first case.
	struct Case
	{
		const char* name;
		bool openProfile;
		bool closedPath;
		int count;
		int caps;
	};
	for (const Case& c : {Case{"closed profile, open path", false, false, 3, 2}, Case{"open profile", true, false, 1, 0},
			 Case{"closed path", false, true, 2, 0}, Case{"single piece", false, false, 1, 2}})
	{
		CVornicTransformNode* node = CVornicTransformNode::Create(m_document);
		// Polyline only joins consecutive points, so the closed triangle repeats its first point
		// to get its third side.
		CVornicLinePath* path = c.closedPath ? Polyline({{0, 0, 0}, {4, 0, 0}, {4, 4, 0}, {0, 0, 0}}, true) : Polyline({{0, 0, 0}, {0, 0, 4}});
		CVornicLinePath* profile = c.openProfile ? Polyline({{-1, 0, 0}, {1, 0, 0}}) : Square();
		m_evaluator.caps = 0;
		ASSERT_TRUE(CVornicSweepEvaluator::EvaluateSweep(node, path, profile, true, eFollowerAlignmentMode_Normal, 0.0, c.count)) << c.name;
		EXPECT_EQ(m_evaluator.caps, c.caps) << c.name;
		EXPECT_EQ(Children(node).size(), static_cast<size_t>(c.count + c.caps)) << c.name;
	}
}

// Without an installed evaluator there are no caps and the winding is never flipped.
TEST_F(Sweeps, DefaultEvaluatorGivesUncappedUnflippedQuads)
{
	// The fixture installs its evaluator again before the next test, so nothing has to be restored
	// here.
	CVornicEvaluator::SetInstance(nullptr);
	CVornicTransformNode* node = CVornicTransformNode::Create(m_document);
	CVornicLinePath* path = Polyline({{0, 0, 0}, {0, 0, 3}});
	// The clockwise square's normal is -Z, against the path's direction. With no evaluator to
	// report it, the quads must still come out in the plain order checked below.
	CVornicLinePath* profile = Square(true);
	ASSERT_TRUE(CVornicSweepEvaluator::EvaluateSweep(node, path, profile, true, eFollowerAlignmentMode_Normal, 0.0, 1));
	const std::vector<CVornic3DObject*> objects = Children(node);
	ASSERT_EQ(objects.size(), 1u);
	CVornicMeshRef mesh(objects[0]);
	// Four profile segments by one path step: four quads of four vertices.
	ASSERT_EQ(mesh.GetVertexCount(), 16);
	ASSERT_EQ(mesh.GetTrianglesCount(), 8);
	// Quad q owns vertices 4q to 4q + 3 and shares none with its neighbours. Its two triangles
	// meet along the diagonal 4q + 1, 4q + 2; for q = 1 they are (6, 5, 4) and (5, 6, 7).
	for (int q = 0; q < 4; ++q)
	{
		int a, b, c;
		mesh.GetTriangleAt(2 * q, a, b, c);
		EXPECT_EQ(std::make_tuple(a, b, c), std::make_tuple(4 * q + 2, 4 * q + 1, 4 * q));
		mesh.GetTriangleAt(2 * q + 1, a, b, c);
		EXPECT_EQ(std::make_tuple(a, b, c), std::make_tuple(4 * q + 1, 4 * q + 2, 4 * q + 3));
	}
	// The ring at the start sits at z = 0 and the one at the end at z = 3.
	for (int k = 0; k < 16; ++k)
	{
		// Vertices alternate between the rings: even indices belong to the start and odd ones to
		// the end.
		float x, y, z;
		mesh.GetVertexAt(k, x, y, z);
		EXPECT_NEAR(z, k % 2 == 0 ? 0.0f : 3.0f, 1e-5f) << k;
	}
}

// A sweep of one piece has no neighbours to report and sends nothing. With two pieces, each one
// gets a previous-node and a next-node message, and the ends of the chain carry null.
TEST_F(Sweeps, PiecesAreAnnouncedInOrder)
{
	Listener listener;
	CVornicMessageManager::Instance()->RegisterTo(&listener, CVornicString(L"eMessageType_SCENENODE_ATTRIBUTE_ASSIGN_REQUEST"));
	CVornicTransformNode* single = CVornicTransformNode::Create(m_document);
	ASSERT_TRUE(CVornicSweepEvaluator::EvaluateSweep(single, Polyline({{0, 0, 0}, {0, 0, 4}}), Square(), true,
		eFollowerAlignmentMode_Normal, 0.0, 1));
	EXPECT_TRUE(listener.received.empty());

	// An open profile: no caps among the children.
	CVornicTransformNode* node = CVornicTransformNode::Create(m_document);
	ASSERT_TRUE(CVornicSweepEvaluator::EvaluateSweep(node, Polyline({{0, 0, 0}, {0, 0, 4}}), Polyline({{-1, 0, 0}, {1, 0, 0}}), true,
		eFollowerAlignmentMode_Normal, 0.0, 2));
	// The listener is a local whose address the manager holds, so it is taken off before the
	// checks below, where a failing ASSERT would return at once.
	CVornicMessageManager::Instance()->UnregisterFromAll(&listener);
	const std::vector<CVornic3DObject*> objects = Children(node);
	ASSERT_EQ(objects.size(), 2u);
	ASSERT_EQ(listener.received.size(), 4u);
	const std::vector<std::tuple<CVornicSceneNode*, const wchar_t*, CVornicSceneNode*>> expected{
		{objects[0], L"previous-node", nullptr}, {objects[0], L"next-node", objects[1]},
		{objects[1], L"previous-node", objects[0]}, {objects[1], L"next-node", nullptr}};
	for (size_t i = 0; i < 4; ++i)
	{
		// The names are wrapped in CVornicString so that they are compared by content and not by
		// pointer.
		EXPECT_EQ(listener.received[i].node, std::get<0>(expected[i])) << i;
		EXPECT_EQ(listener.received[i].name, CVornicString(std::get<1>(expected[i]))) << i;
		EXPECT_EQ(listener.received[i].value, std::get<2>(expected[i])) << i;
		EXPECT_EQ(listener.received[i].category, CVornicString(L"sweep-info")) << i;
	}
}

// Each piece makes a red sweep material and hands it to every visible mesh under the node, so
// the last one ends on all of them; a hidden object keeps its own.
TEST_F(Sweeps, LastSweepMaterialEndsOnEveryVisibleMesh)
{
	CVornicTransformNode* node = CVornicTransformNode::Create(m_document);
	CVornic3DObject* hidden = CVornic3DObject::Create(m_document);
	{
		CVornicMeshRef mesh(m_document);
		mesh.PushBackVertex(0, 0, 0);
		mesh.PushBackVertex(1, 0, 0);
		mesh.PushBackVertex(0, 1, 0);
		mesh.PushBackTriangle(0, 1, 2);
		hidden->SetGeometry(mesh);
	}
	CVornicMaterial* own = CVornicMaterial::Create(m_document);
	hidden->SetMaterial(own);
	// Hidden and placed under the node before the sweep, so the object is already among the
	// children when the sweep hands out its materials.
	hidden->Hide();
	hidden->SetParent(node);
	ASSERT_TRUE(CVornicSweepEvaluator::EvaluateSweep(node, Polyline({{0, 0, 0}, {0, 0, 4}}), Square(), true,
		eFollowerAlignmentMode_Normal, 0.0, 3));

	std::vector<CVornicMaterial*> sweepMaterials;
	// Matches are collected in table order, and the checks below take the last one as the material
	// of the last piece.
	for (unsigned int i = 0; i < 64; ++i)
		if (auto* material = dynamic_cast<CVornicMaterial*>(m_document->EntityAt(eEntityType_MATERIAL, i)))
			if (material->Name() == CVornicString(L"Material~Sweep"))
				sweepMaterials.push_back(material);
	ASSERT_EQ(sweepMaterials.size(), 3u);
	CVornicBasicGeneralMaterial* red = sweepMaterials.back()->BasicMaterialAsGeneralMaterial();
	ASSERT_NE(red, nullptr);
	EXPECT_EQ(red->Color().R(), 1.0);
	EXPECT_EQ(red->Color().G(), 0.0);
	EXPECT_EQ(red->EmulationCopy().color.R(), 1.0);
	EXPECT_EQ(red->Alpha(), 1.0);
	// The children are the hidden triangle, three pieces and two caps, so the caps must carry the
	// last sweep material as well.
	for (CVornic3DObject* object : Children(node))
		EXPECT_EQ(object->Material(), object == hidden ? own : sweepMaterials.back());
}

// An extrusion sweeps the profile once along its own normal, from its centre.
TEST_F(Sweeps, ExtrusionFollowsTheProfileNormal)
{
	CVornicTransformNode* node = CVornicTransformNode::Create(m_document);
	CVornicLinePath* profile = Square();
	// Puts the square's centre at (2, 3, 1) with its normal still +Z. An extrusion by 2.5 then
	// spans z = 1 to z = 3.5, with x at 1.5 or 2.5 and y at 2.5 or 3.5.
	profile->SetLocalMatrix(CVornicMatrix::CreateTranslation(2, 3, 1));
	m_evaluator.caps = 0;
	ASSERT_TRUE(CVornicSweepEvaluator::EvaluateExtrude(node, profile, 2.5));
	EXPECT_EQ(m_evaluator.caps, 2);
	const std::vector<CVornic3DObject*> objects = Children(node);
	// One swept piece and two caps, with the piece first.
	ASSERT_EQ(objects.size(), 3u);
	CVornicMeshRef mesh(objects[0]);
	ASSERT_GT(mesh.GetVertexCount(), 0);
	for (int k = 0; k < mesh.GetVertexCount(); ++k)
	{
		float x, y, z;
		mesh.GetVertexAt(k, x, y, z);
		EXPECT_NEAR(std::fabs(x - 2.0f), 0.5f, 1e-5f);
		EXPECT_NEAR(std::fabs(y - 3.0f), 0.5f, 1e-5f);
		EXPECT_TRUE(std::fabs(z - 1.0f) < 1e-5f || std::fabs(z - 3.5f) < 1e-5f) << z;
	}
	EXPECT_TRUE(CheckClosure(objects).closed);
	// The profile keeps its own pivot.
	EXPECT_TRUE(profile->PivoteTransform().IsIdentity());
}

// The twist only applies while the path's normals are consistent; a path whose normal turns
// over makes the aligners ignore normal rotation, twist included.
TEST_F(Sweeps, InconsistentNormalsSwitchOffTheTwist)
{
	// Builds three unit segments up the Z axis. With turnsOver set, the first keeps the normal +X
	// and the other two have -X, so the normal reverses at z = 1.
	auto rail = [this](bool turnsOver) {
		auto* composite = new CVornicBasicPathComposite();
		for (int i = 0; i < 3; ++i)
		{
			const CVornic3DVertex n(i > 0 && turnsOver ? -1 : 1, 0, 0);
			composite->PushSubPath(new CVornicBasicPathLineSegment(CVornicNormal(CVornic3DVertex(0, 0, i), n), CVornicNormal(CVornic3DVertex(0, 0, i + 1), n)));
		}
		CVornicLinePath* path = CVornicLinePath::Create(m_document);
		path->SetBasicPath(composite);
		return path;
	};
	// Sweeps a fresh open profile under a fresh node, so the only child is the one piece and calls
	// do not affect each other.
	auto firstVertex = [this](CVornicLinePath* path, double twist) {
		CVornicTransformNode* node = CVornicTransformNode::Create(m_document);
		EXPECT_TRUE(CVornicSweepEvaluator::EvaluateSweep(node, path, Polyline({{-1, 0, 0}, {1, 0, 0}}), true,
			eFollowerAlignmentMode_Normal, twist, 1));
		CVornicMeshRef mesh(Children(node).front());
		float x, y, z;
		mesh.GetVertexAt(0, x, y, z);
		return CVornic3DVertex(x, y, z);
	};
	CVornicLinePath* steady = rail(false);
	CVornicLinePath* flipping = rail(true);
	EXPECT_TRUE(CVornicSweepEvaluator::IsConsistentNormal(steady));
	EXPECT_FALSE(CVornicSweepEvaluator::IsConsistentNormal(flipping));
	// A point at distance 1 from the path moves 2 sin(pi/8), about 0.77, when turned by pi/4,
	// which is clearly above the 0.5 asked for here.
	EXPECT_GT(firstVertex(steady, 0.0).Distance(firstVertex(steady, kPi / 4)), 0.5);
	EXPECT_LT(firstVertex(flipping, 0.0).Distance(firstVertex(flipping, kPi / 4)), 1e-6);
}
