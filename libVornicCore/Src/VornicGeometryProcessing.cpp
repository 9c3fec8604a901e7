// Mesh processing of the geometry entity: connected faces, unused indexes, breaking, normal
// generation and texture projection.

#include "Vornic3DObject.h"
#include "VornicGeometry.h"
#include "VornicMeshBridge.h"
#include "VornicPolyLinesTable.h"
#include "VornicPolygonsTable.h"
#include "VornicTablesCreator.h"
#include "VornicTextureCoordinate.h"
#include "VornicTextureCoordinatesTable.h"
#include "VornicVerticiesNormalsTable.h"
#include "VornicVerticiesTable.h"

#include <OpenNurbsLite/ON_Mesh.h>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <set>

namespace Vornic
{

namespace
{
void FillMesh(ON_Mesh& mesh, CVornicVerticiesTable* vertices, CVornicVerticiesNormalsTable* normals, CVornicPolygonsTable* polygons,
	std::vector<int>& faceToPolygon)
{
	const unsigned long n = vertices->Size();
	mesh.m_V.resize(n);
	for (unsigned long i = 0; i < n; ++i)
	{
		const CVornic3DVertex* v = vertices->At(i);
		mesh.m_V[i] = {static_cast<float>(v->X()), static_cast<float>(v->Y()), static_cast<float>(v->Z())};
	}
	if (normals != nullptr && normals->Size() == n)
	{
		mesh.m_N.resize(n);
		for (unsigned long i = 0; i < n; ++i)
		{
			const CVornic3DVertex* v = normals->At(i);
			mesh.m_N[i] = {static_cast<float>(v->X()), static_cast<float>(v->Y()), static_cast<float>(v->Z())};
		}
	}
	for (unsigned int k = 0; polygons != nullptr && k < polygons->Size(); ++k)
	{
		const CVornic3DPolygon* p = polygons->At(k);
		const unsigned int corners = p->NumberOfCorners();
		if (corners != 3 && corners != 4)
			continue;
		ON_MeshFace face;
		for (int c = 0; c < 4; ++c)
			face.vi[c] = static_cast<int>(p->VertexIndex(c < static_cast<int>(corners) ? c : 2));
		bool inside = true;
		for (int i : face.vi)
			inside = inside && i >= 0 && static_cast<unsigned long>(i) < n;
		if (!inside)
			continue;
		mesh.m_F.push_back(face);
		faceToPolygon.push_back(static_cast<int>(k));
	}
}

// Faces by vertex over corners 0, 1 and 2 of every face of a mesh.
using VertexFaces = std::multimap<int, int>;

// Pushes the unvisited corners of the face, marked at once so that no vertex is stacked twice.
void PushCorners(const ON_Mesh& mesh, int face, std::set<int>& visited, std::vector<int>& stack)
{
	for (int c = 0; c < 3; ++c)
	{
		const int corner = mesh.m_F[static_cast<size_t>(face)].vi[c];
		if (visited.count(corner) == 0)
		{
			visited.insert(corner);
			stack.push_back(corner);
		}
	}
}

// The faces reachable from the seed through shared vertices.
void ProcessVertexIndex(int seed, const ON_Mesh& mesh, const VertexFaces& index, std::set<int>& visited, std::set<int>& group)
{
	std::vector<int> stack{seed};
	visited.insert(seed);
	while (!stack.empty())
	{
		const int v = stack.back();
		stack.pop_back();
		auto range = index.equal_range(v);
		for (auto it = range.first; it != range.second; ++it)
			if (group.insert(it->second).second)
				PushCorners(mesh, it->second, visited, stack);
	}
}

// A smooth region grown from the seed: vertices whose normals lie within the angle (degrees) of
// the seed's, or of its opposite, spread it; faces another region claimed are crossed but not
// taken, and a vertex that fails the test stays free to seed a later region.
void ProcessVertexIndex(int seed, const ON_Mesh& mesh, const VertexFaces& index, std::set<int>& visited, std::set<int>& claimed,
	std::set<int>& group, double angleDeg)
{
	const double limit = std::cos(angleDeg * std::numbers::pi / 180.0);
	auto normalOf = [&](int v) {
		if (mesh.HasVertexNormals())
			return CVornic3DVertex(mesh.m_N[static_cast<size_t>(v)].x, mesh.m_N[static_cast<size_t>(v)].y, mesh.m_N[static_cast<size_t>(v)].z);
		return CVornic3DVertex(0, 0, 1);
	};
	const CVornic3DVertex seedNormal = normalOf(seed);
	std::vector<int> stack{seed};
	visited.insert(seed);
	while (!stack.empty())
	{
		const int v = stack.back();
		stack.pop_back();
		if (std::fabs(normalOf(v) * seedNormal) < limit)
		{
			if (v != seed)
				visited.erase(v);
			continue;
		}
		auto range = index.equal_range(v);
		for (auto it = range.first; it != range.second; ++it)
		{
			const int f = it->second;
			if (group.count(f) != 0)
				continue;
			if (claimed.count(f) == 0)
			{
				group.insert(f);
				claimed.insert(f);
			}
			PushCorners(mesh, f, visited, stack);
		}
	}
}
} // namespace

void CVornicGeometry::ComputeConnectedFaces(std::vector<std::vector<int>>& groups, int mode, int maxPerGroup, double angleDeg)
{
	CVornicVerticiesTable* vertices = VerticiesTable();
	if (vertices == nullptr)
		return;
	CVornicVerticiesNormalsTable* normals = VerticiesNormalsTable();
	if (normals == nullptr)
	{
		normals = CVornicTablesCreator::getInstance()->CreateNormalsTable(vertices->Document());
		SetVerticiesNormalsTable(normals);
	}
	ON_Mesh mesh;
	std::vector<int> faceToPolygon;
	FillMesh(mesh, vertices, normals, PolygonsTable(), faceToPolygon);
	// Coincident vertices are merged first, so that faces touching at equal positions connect.
	std::map<int, int> faceMap;
	mesh.CombineIdenticalVertices(!(mode == 2 || mode == 3), true, &faceMap);
	auto polygonOf = [&](int face) {
		const int source = faceMap.empty() ? face : faceMap[face];
		return faceToPolygon[source];
	};
	const int faceCount = static_cast<int>(mesh.m_F.size());
	auto emit = [&](const std::set<int>& faces) {
		if (faces.empty())
			return;
		int inChunk = 0;
		for (int face : faces)
		{
			if (inChunk == 0 || (maxPerGroup > 0 && inChunk == maxPerGroup))
			{
				groups.emplace_back();
				inChunk = 0;
			}
			groups.back().push_back(polygonOf(face));
			++inChunk;
		}
	};
	if (mode == 5)
	{
		using Key = std::pair<int, int>;
		auto keyOf = [&](int f, int e) {
			const int a = mesh.m_F[f].vi[e];
			const int b = mesh.m_F[f].vi[(e + 1) % 3];
			return Key(std::max(a, b), std::min(a, b));
		};
		std::map<Key, std::set<int>> edgeFaces;
		std::set<int> remaining;
		for (int f = 0; f < faceCount; ++f)
		{
			remaining.insert(f);
			for (int e = 0; e < 3; ++e)
				edgeFaces[keyOf(f, e)].insert(f);
		}
		auto take = [&](int f, std::set<Key>& frontier, std::vector<int>& group) {
			remaining.erase(f);
			for (int e = 0; e < 3; ++e)
			{
				frontier.insert(keyOf(f, e));
				edgeFaces[keyOf(f, e)].erase(f);
			}
			group.push_back(polygonOf(f));
		};
		while (!remaining.empty())
		{
			std::vector<int> group;
			std::set<Key> frontier;
			take(*remaining.begin(), frontier, group);
			while (!frontier.empty())
			{
				const Key e = *frontier.begin();
				std::set<int>& faces = edgeFaces[e];
				if (faces.empty())
				{
					frontier.erase(e);
					continue;
				}
				take(*faces.begin(), frontier, group);
			}
			groups.push_back(group);
		}
		return;
	}
	VertexFaces vertexFaces;
	std::set<int> used;
	for (int f = 0; f < faceCount; ++f)
		for (int c = 0; c < 3; ++c)
		{
			vertexFaces.emplace(mesh.m_F[f].vi[c], f);
			used.insert(mesh.m_F[f].vi[c]);
		}
	if (mode == 4)
	{
		std::set<int> all;
		for (int f = 0; f < faceCount; ++f)
			all.insert(f);
		emit(all);
		return;
	}
	std::set<int> visited;
	std::set<int> claimed;
	for (int seed : used)
	{
		if (visited.count(seed) != 0)
			continue;
		std::set<int> group;
		if (mode == 3)
			ProcessVertexIndex(seed, mesh, vertexFaces, visited, claimed, group, angleDeg);
		else
			ProcessVertexIndex(seed, mesh, vertexFaces, visited, group);
		emit(group);
	}
}

void CVornicGeometry::ListUnUsedIndexes(std::vector<unsigned long>& out)
{
	out.clear();
	CVornicVerticiesTable* vertices = VerticiesTable();
	if (vertices == nullptr || (PolygonsTable() == nullptr && PolyLinesTable() == nullptr))
		return;
	std::vector<CVornicGeometry*> sharing;
	vertices->ListGeometriesReferencingThisTable(sharing);
	if (std::find(sharing.begin(), sharing.end(), this) == sharing.end())
		sharing.push_back(this);
	std::set<CVornicPolygonsTable*> polygonTables;
	std::set<CVornicPolyLinesTable*> lineTables;
	for (CVornicGeometry* geometry : sharing)
	{
		if (geometry->PolygonsTable() != nullptr)
			polygonTables.insert(geometry->PolygonsTable());
		if (geometry->PolyLinesTable() != nullptr)
			lineTables.insert(geometry->PolyLinesTable());
	}
	std::set<unsigned long> usedSet;
	std::vector<unsigned long> indices;
	for (CVornicPolygonsTable* table : polygonTables)
	{
		table->UsedIndexes(indices);
		usedSet.insert(indices.begin(), indices.end());
	}
	for (CVornicPolyLinesTable* table : lineTables)
	{
		indices.clear();
		table->UsedIndexes(indices);
		usedSet.insert(indices.begin(), indices.end());
	}
	const unsigned long n = vertices->Size();
	if (n == 0 || (usedSet.size() == n && *usedSet.begin() == 0))
		return;
	for (unsigned long i = 0; i < n; ++i)
		if (usedSet.count(i) == 0)
			out.push_back(i);
}

void CVornicGeometry::ComputePolygonsNormals(std::vector<CVornic3DVertex>& out)
{
	CVornicPolygonsTable* polygons = PolygonsTable();
	CVornicVerticiesNormalsTable* normals = VerticiesNormalsTable();
	if (polygons == nullptr || normals == nullptr)
		return;
	for (unsigned int k = 0; k < polygons->Size(); ++k)
	{
		const CVornic3DPolygon* polygon = polygons->At(k);
		CVornic3DVertex sum;
		for (unsigned int c = 0; polygon != nullptr && c < 3; ++c)
			if (const CVornic3DVertex* n = normals->At(polygon->VertexIndex(c)))
				sum += *n;
		sum *= 1.0 / 3.0;
		if (!sum.IsNormalized())
			sum.Normalize();
		out.push_back(sum);
	}
}

// Flat within the angle: neighbouring polygon normals (in table order) turn by at most twice
// the angle, and every normal after the first lies within the angle of the mean normal.
bool CVornicGeometry::IsPlane(double angleDeg, CVornic3DVertex* normal, CVornic3DVertex* point)
{
	std::vector<CVornic3DVertex> normals;
	ComputePolygonsNormals(normals);
	if (normals.empty())
		return false;
	const double r = angleDeg * std::numbers::pi / 180.0;
	const double neighbourLimit = angleDeg <= 90.0 ? std::cos(2.0 * r) : -1.0;
	CVornic3DVertex sum;
	for (size_t i = 0; i < normals.size(); ++i)
	{
		if (i > 0 && normals[i] * normals[i - 1] < neighbourLimit)
			return false;
		sum += normals[i];
	}
	const CVornic3DVertex mean = sum * (1.0 / static_cast<double>(normals.size()));
	const double limit = std::cos(r);
	for (size_t i = 1; i < normals.size(); ++i)
		if (normals[i] * mean < limit)
			return false;
	if (normal != nullptr)
		*normal = mean;
	if (point != nullptr)
	{
		CVornicPolygonsTable* polygons = PolygonsTable();
		CVornicVerticiesTable* vertices = VerticiesTable();
		const CVornic3DPolygon* first = polygons != nullptr ? polygons->At(0) : nullptr;
		// A corner beyond the vertex table names no vertex (the table's default is no answer).
		const bool named = first != nullptr && vertices != nullptr && first->VertexIndex(0) < vertices->Size();
		const CVornic3DVertex* corner = named ? vertices->At(first->VertexIndex(0)) : nullptr;
		if (corner == nullptr)
			return false;
		*point = *corner;
	}
	return true;
}

bool CVornicGeometry::Break(std::vector<CVornicGeometry*>& out, int mode, int maxPerGroup, double angleDeg, CVornicDocument* document)
{
	std::vector<std::vector<int>> groups;
	ComputeConnectedFaces(groups, mode, maxPerGroup, angleDeg);
	CVornicPolygonsTable* polygons = PolygonsTable();
	if (groups.size() < 2 || polygons == nullptr)
		return false;
	CVornicDocument* target = document != nullptr ? document : Document();
	for (const std::vector<int>& group : groups)
	{
		CVornicGeometry* piece = Create(target);
		piece->SetVerticiesTable(VerticiesTable());
		piece->SetVerticiesNormalsTable(VerticiesNormalsTable());
		CVornicPolygonsTable* table = CVornicPolygonsTable::Create(target);
		for (int index : group)
		{
			const CVornic3DPolygon* p = polygons->At(static_cast<unsigned int>(index));
			if (p != nullptr && p->NumberOfCorners() == 3)
				table->AddPolygon(static_cast<int>(p->VertexIndex(0)), static_cast<int>(p->VertexIndex(1)), static_cast<int>(p->VertexIndex(2)));
		}
		piece->SetPolygonsTable(table);
		out.push_back(piece);
	}
	return true;
}

namespace
{
// The split-by-angle rule over a mesh filled from the tables: each corner of each face (its first
// three) takes the first copy of its vertex whose owner face is within the angle (and whose texture
// coordinate is the same, when those count); otherwise a new copy is appended to the mesh and to
// the tables. Corners are renumbered in the mesh faces and in the stored polygons alike.
void SplitByAngle(ON_Mesh& mesh, double limit, CVornicVerticiesTable* vertices, CVornicVerticiesNormalsTable* normals,
	CVornicPolygonsTable* polygons, CVornicTextureCoordinatesTable* uv)
{
	mesh.ComputeFaceNormals();
	mesh.UnitizeFaceNormals();
	if (mesh.FaceCount() == 0 || !mesh.HasFaceNormals())
		return;
	const bool texels = uv != nullptr && mesh.HasTextureCoordinates();
	const int built = mesh.VertexCount();
	int next = built;
	limit += 1e-9;
	std::map<int, std::vector<int>> copies;
	std::map<int, int> owners;
	auto dot = [&](int a, int b) {
		const ON_3fVector& p = mesh.m_FN[static_cast<size_t>(a)];
		const ON_3fVector& q = mesh.m_FN[static_cast<size_t>(b)];
		return double(p.x) * q.x + double(p.y) * q.y + double(p.z) * q.z;
	};
	auto sameTexel = [&](int a, int b) {
		const ON_2fPoint& p = mesh.m_T[static_cast<size_t>(a)];
		const ON_2fPoint& q = mesh.m_T[static_cast<size_t>(b)];
		return p.x == q.x && p.y == q.y;
	};
	for (int i = 0; i < mesh.FaceCount(); ++i)
	{
		CVornic3DPolygon* polygon = polygons->At(static_cast<unsigned int>(i));
		// A polygon of fewer than three corners only holds its face's place.
		if (polygon == nullptr || polygon->NumberOfCorners() < 3)
			continue;
		ON_MeshFace& face = mesh.m_F[static_cast<size_t>(i)];
		for (unsigned int k = 0; k < 3; ++k)
		{
			const int t = face.vi[k];
			if (t < 0 || t >= built)
				continue;
			auto list = copies.find(t);
			if (list == copies.end())
			{
				owners[t] = i;
				copies[t] = {t};
				continue;
			}
			int chosen = -1;
			for (int c : list->second)
			{
				if (texels && !sameTexel(t, c))
					continue;
				if (dot(i, owners[c]) >= limit)
				{
					chosen = c;
					break;
				}
			}
			if (chosen < 0)
			{
				chosen = next++;
				list->second.push_back(chosen);
				// The tables take exact copies of the source's values, not the mesh's floats: a
				// rounded copy would no longer meet its original in a double-precision table.
				mesh.m_V.push_back(mesh.m_V[static_cast<size_t>(t)]);
				const CVornic3DVertex position = *vertices->At(static_cast<unsigned long>(t));
				vertices->PushBack(position.X(), position.Y(), position.Z());
				normals->PushBack(0.0, 0.0, 0.0);
				if (texels)
				{
					mesh.m_T.push_back(mesh.m_T[static_cast<size_t>(t)]);
					const CVornicTextureCoordinate texel = *uv->At(static_cast<unsigned long>(t));
					uv->PushBack(texel.U(), texel.V());
				}
				owners[chosen] = i;
			}
			face.vi[k] = chosen;
			*polygon->At(k) = static_cast<unsigned int>(chosen);
		}
		face.vi[3] = face.vi[2];
		polygons->ModifyPolygonAt(static_cast<unsigned int>(i), polygon);
	}
}
} // namespace

// Vertex normals are the unit sum of the unit normals of the faces around each vertex of a float
// mesh made from the tables. The smooth rule first merges vertices equal in position, current
// normal and (when texture coordinates count) texture coordinate, so that hard edges already in
// the normal table survive; the split rule duplicates vertices between faces that turn by more
// than the angle (see SplitByAngle).
bool CVornicGeometry::GenerateNormals(bool force, bool splitByAngle, double angle, CVornicTextureCoordinatesTable* uvTable)
{
	const double limit = std::cos(angle);
	CVornicVerticiesTable* vertices = VerticiesTable();
	if (vertices == nullptr)
		return false;
	CVornicVerticiesNormalsTable* normals = VerticiesNormalsTable();
	CVornicPolygonsTable* polygons = PolygonsTable();
	if (normals == nullptr)
	{
		normals = CVornicVerticiesNormalsTable::Create(vertices->Document(), true);
		SetVerticiesNormalsTable(normals);
	}
	if (polygons == nullptr || polygons->Size() == 0)
		return false;
	CVornicTextureCoordinatesTable* uv = uvTable != nullptr && uvTable->Size() > 0 ? uvTable : nullptr;
	if (!force && normals->Size() == vertices->Size())
		return false;
	ResizeTable(normals, vertices->Size());
	ON_Mesh mesh;
	FillIntoONMesh(mesh, vertices, normals, polygons, uv);
	if (!splitByAngle)
	{
		mesh.CombineIdenticalVertices(false, uv == nullptr, nullptr);
		// Face k must stay polygon k: when merging dropped faces, work on the tables as they are.
		if (static_cast<uint64_t>(mesh.FaceCount()) != polygons->Size())
		{
			mesh = ON_Mesh();
			FillIntoONMesh(mesh, vertices, normals, polygons, uv);
		}
	}
	else
		SplitByAngle(mesh, limit, vertices, normals, polygons, uv);
	mesh.ComputeVertexNormals();
	mesh.UnitizeVertexNormals();
	LoadNormalsFromON(mesh, polygons, normals);
	m_box.MarkAsValid(false);
	return true;
}

} // namespace Vornic
