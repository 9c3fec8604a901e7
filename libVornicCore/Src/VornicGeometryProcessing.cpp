// Mesh processing of the geometry entity: connected faces, unused indexes, breaking, normal
// generation and texture projection.

#include "Vornic3DObject.h"
#include "VornicGeometry.h"
#include "VornicPolyLinesTable.h"
#include "VornicPolygonsTable.h"
#include "VornicTablesCreator.h"
#include "VornicTextureCoordinatesTable.h"
#include "VornicVerticiesNormalsTable.h"
#include "VornicVerticiesTable.h"

#include <OpenNurbsLite/ON_Mesh.h>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <functional>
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

CVornic3DVertex PolygonNormal(CVornicVerticiesTable* vertices, const CVornic3DPolygon* p, bool unit)
{
	const CVornic3DVertex a = *vertices->At(p->VertexIndex(0));
	const CVornic3DVertex b = *vertices->At(p->VertexIndex(1));
	const CVornic3DVertex c = *vertices->At(p->VertexIndex(2));
	CVornic3DVertex n = (b - a) ^ (c - a);
	if (unit)
		n.Normalize();
	return n;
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
	std::multimap<int, int> vertexFaces;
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
	const double limit = std::cos(angleDeg * std::numbers::pi / 180.0);
	auto normalOf = [&](int v) {
		if (mesh.HasVertexNormals())
			return CVornic3DVertex(mesh.m_N[v].x, mesh.m_N[v].y, mesh.m_N[v].z);
		return CVornic3DVertex(0, 0, 1);
	};
	std::set<int> visited;
	std::set<int> claimed;
	for (int seed : used)
	{
		if (visited.count(seed) != 0)
			continue;
		std::set<int> group;
		std::vector<int> stack{seed};
		visited.insert(seed);
		const CVornic3DVertex seedNormal = normalOf(seed);
		while (!stack.empty())
		{
			const int v = stack.back();
			stack.pop_back();
			if (mode == 3 && std::fabs(normalOf(v) * seedNormal) < limit)
			{
				if (v != seed)
					visited.erase(v);
				continue;
			}
			visited.insert(v);
			auto range = vertexFaces.equal_range(v);
			for (auto it = range.first; it != range.second; ++it)
			{
				const int f = it->second;
				if (group.count(f) != 0)
					continue;
				const bool otherGroup = mode == 3 && claimed.count(f) != 0;
				if (!otherGroup)
				{
					group.insert(f);
					claimed.insert(f);
				}
				for (int c = 0; c < 3; ++c)
				{
					const int corner = mesh.m_F[f].vi[c];
					if (visited.count(corner) == 0)
					{
						// Marked at once, so that no vertex is stacked twice.
						visited.insert(corner);
						stack.push_back(corner);
					}
				}
			}
		}
		emit(group);
	}
}

void CVornicGeometry::ListUnusedVertexIndexes(std::vector<unsigned long>& out)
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

unsigned long CVornicGeometry::DuplicateVertex(unsigned long i, CVornicTextureCoordinatesTable* texture)
{
	CVornicVerticiesTable* vertices = VerticiesTable();
	const CVornic3DVertex v = *vertices->At(i);
	const unsigned long index = vertices->PushBack(v.X(), v.Y(), v.Z());
	if (CVornicVerticiesNormalsTable* normals = VerticiesNormalsTable(); normals != nullptr && normals->Size() == index)
	{
		const CVornic3DVertex n = *normals->At(i);
		normals->PushBack(n.X(), n.Y(), n.Z());
	}
	if (texture != nullptr && texture->Size() == index)
	{
		const CVornicTextureCoordinate t = *texture->At(i);
		texture->PushBack(t.U(), t.V());
	}
	if (m_splitRecord != nullptr)
		(*m_splitRecord)[static_cast<unsigned int>(i)] = static_cast<unsigned int>(index);
	m_box.MarkAsValid(false);
	return index;
}

// Face normals are the normalised cross product of the first two edges. A vertex normal is the
// sum of the unnormalised cross products of the faces around it (area weighting), normalised.
// Faces around one vertex fall into clusters: a face joins the first cluster whose first face
// normal is within the angle of its own; every cluster after the first gets its own copy of the
// vertex, so that the normal is split across sharper edges.
bool CVornicGeometry::GenerateNormals(bool force, bool, double angle, CVornicTextureCoordinatesTable* texture)
{
	CVornicVerticiesTable* vertices = VerticiesTable();
	CVornicPolygonsTable* polygons = PolygonsTable();
	if (vertices == nullptr || polygons == nullptr)
		return false;
	CVornicVerticiesNormalsTable* normals = VerticiesNormalsTable();
	if (!force && normals != nullptr && normals->Size() == vertices->Size())
		return false;
	if (normals == nullptr || normals->NumberOfGeometriesReferencingThisTable() > 1)
	{
		normals = CVornicTablesCreator::getInstance()->CreateNormalsTable(vertices->Document());
		SetVerticiesNormalsTable(normals);
	}
	const double cosLimit = std::cos(angle);
	const unsigned long n = vertices->Size();
	std::vector<CVornic3DVertex> faceUnit(polygons->Size());
	std::vector<CVornic3DVertex> faceWeighted(polygons->Size());
	std::vector<std::vector<std::pair<unsigned int, unsigned int>>> corners(n);
	for (unsigned int k = 0; k < polygons->Size(); ++k)
	{
		CVornic3DPolygon* p = polygons->At(k);
		faceWeighted[k] = PolygonNormal(vertices, p, false);
		faceUnit[k] = faceWeighted[k];
		faceUnit[k].Normalize();
		for (unsigned int c = 0; c < p->NumberOfCorners(); ++c)
			if (p->VertexIndex(c) < n)
				corners[p->VertexIndex(c)].emplace_back(k, c);
	}
	std::vector<CVornic3DVertex> result(n, CVornic3DVertex(0, 0, 1));
	std::vector<std::pair<unsigned long, CVornic3DVertex>> added;
	for (unsigned long v = 0; v < n; ++v)
	{
		std::vector<std::vector<std::pair<unsigned int, unsigned int>>> clusters;
		for (const auto& corner : corners[v])
		{
			bool placed = false;
			for (auto& cluster : clusters)
				if (faceUnit[cluster.front().first] * faceUnit[corner.first] >= cosLimit)
				{
					cluster.push_back(corner);
					placed = true;
					break;
				}
			if (!placed)
				clusters.push_back({corner});
		}
		for (size_t c = 0; c < clusters.size(); ++c)
		{
			CVornic3DVertex sum;
			for (const auto& corner : clusters[c])
				sum += faceWeighted[corner.first];
			sum.Normalize();
			if (c == 0)
			{
				result[v] = sum;
				continue;
			}
			const CVornic3DVertex position = *vertices->At(v);
			const unsigned long copy = vertices->PushBack(position.X(), position.Y(), position.Z());
			if (texture != nullptr && texture->Size() == copy)
			{
				const CVornicTextureCoordinate t = *texture->At(v);
				texture->PushBack(t.U(), t.V());
			}
			for (const auto& corner : clusters[c])
				*polygons->At(corner.first)->At(corner.second) = static_cast<unsigned int>(copy);
			added.emplace_back(copy, sum);
		}
	}
	normals->BasicTable()->Clear(false);
	for (const CVornic3DVertex& normal : result)
		normals->PushBack(normal.X(), normal.Y(), normal.Z());
	for (const auto& extra : added)
		normals->PushBack(extra.second.X(), extra.second.Y(), extra.second.Z());
	m_box.MarkAsValid(false);
	return true;
}

namespace
{
CVornic3DVertex Local(const CVornic3DVertex& p, const CVornicMatrix& frame)
{
	return p * frame;
}

// Gives the corner its own vertex when the vertex already carries another coordinate.
struct SeamWriter
{
	CVornicGeometry* geometry;
	CVornicTextureCoordinatesTable* texture;
	std::vector<bool> assigned;
	std::map<unsigned long, std::vector<unsigned long>> copies;

	void Set(CVornic3DPolygon* polygon, unsigned int corner, double u, double v, const std::function<unsigned long(unsigned long)>& duplicate)
	{
		unsigned long index = polygon->VertexIndex(corner);
		if (index < assigned.size() && assigned[index])
		{
			const CVornicTextureCoordinate* t = texture->At(index);
			if (t->U() == u && t->V() == v)
				return;
			// A copy made earlier for the same coordinate is shared.
			for (unsigned long copy : copies[index])
			{
				const CVornicTextureCoordinate* c = texture->At(copy);
				if (c->U() == u && c->V() == v)
				{
					*polygon->At(corner) = static_cast<unsigned int>(copy);
					return;
				}
			}
			const unsigned long original = index;
			index = duplicate(index);
			copies[original].push_back(index);
			*polygon->At(corner) = static_cast<unsigned int>(index);
		}
		if (index >= assigned.size())
			assigned.resize(index + 1, false);
		assigned[index] = true;
		texture->ModifyAt(index, u, v);
	}
};

bool Prepare(CVornicGeometry* geometry, CVornicTextureCoordinatesTable* texture)
{
	CVornicVerticiesTable* vertices = geometry->VerticiesTable();
	if (texture == nullptr || vertices == nullptr || geometry->PolygonsTable() == nullptr)
		return false;
	while (texture->Size() < vertices->Size())
		texture->PushBack(0.0, 0.0);
	while (texture->Size() > vertices->Size())
		texture->RemoveLast();
	return true;
}
} // namespace

// Planar: the mapping frame takes the object to a unit square in its XY plane; u = x + 0.5 and
// v = y + 0.5 of the point in the frame.
bool CVornicGeometry::ProjectPlanar(CVornicTextureCoordinatesTable* texture, const CVornicMatrix& frame)
{
	if (!Prepare(this, texture))
		return false;
	CVornicVerticiesTable* vertices = VerticiesTable();
	for (unsigned long i = 0; i < vertices->Size(); ++i)
	{
		const CVornic3DVertex p = Local(*vertices->At(i), frame);
		texture->ModifyAt(i, p.X() + 0.5, p.Y() + 0.5);
	}
	return true;
}

// Box: each face is projected on the side of the unit box that its normal (in the frame) points
// to most, along the dominant axis: +X uses (y, z), -X (-y, z), +Y (-x, z), -Y (x, z), +Z (x, y),
// -Z (x, -y), each plus 0.5, so that every side reads the right way round from outside. Vertices
// shared by faces of different sides are split.
bool CVornicGeometry::ProjectBox(CVornicTextureCoordinatesTable* texture, const CVornicMatrix& frame)
{
	if (!Prepare(this, texture))
		return false;
	CVornicVerticiesTable* vertices = VerticiesTable();
	CVornicPolygonsTable* polygons = PolygonsTable();
	SeamWriter writer{this, texture, {}, {}};
	auto duplicate = [this, texture](unsigned long i) { return DuplicateVertex(i, texture); };
	for (unsigned int k = 0; k < polygons->Size(); ++k)
	{
		CVornic3DPolygon* polygon = polygons->At(k);
		const unsigned int corners = polygon->NumberOfCorners();
		std::vector<CVornic3DVertex> local;
		for (unsigned int c = 0; c < corners; ++c)
			local.push_back(Local(*vertices->At(polygon->VertexIndex(c)), frame));
		const CVornic3DVertex n = (local[1] - local[0]) ^ (local[2] - local[0]);
		const double ax = std::fabs(n.X());
		const double ay = std::fabs(n.Y());
		const double az = std::fabs(n.Z());
		for (unsigned int c = 0; c < corners; ++c)
		{
			const CVornic3DVertex& p = local[c];
			double u = 0.0;
			double v = 0.0;
			if (ax >= ay && ax >= az)
			{
				u = n.X() > 0 ? p.Y() : -p.Y();
				v = p.Z();
			}
			else if (ay >= az)
			{
				u = n.Y() > 0 ? -p.X() : p.X();
				v = p.Z();
			}
			else
			{
				u = p.X();
				v = n.Z() > 0 ? p.Y() : -p.Y();
			}
			writer.Set(polygon, c, u + 0.5, v + 0.5, duplicate);
		}
	}
	return true;
}

namespace
{
// Angles around the frame's Z axis as u in [0, 1): u = atan2(y, x) / 2pi, wrapped.
double Around(const CVornic3DVertex& p)
{
	double u = std::atan2(p.Y(), p.X()) / (2.0 * std::numbers::pi);
	if (u < 0.0)
		u += 1.0;
	return u;
}

// A face whose corners straddle the seam (u span above one half) takes u + 1 for its corners
// below one half.
void FixSeam(std::vector<double>& u)
{
	const auto [lo, hi] = std::minmax_element(u.begin(), u.end());
	if (*hi - *lo <= 0.5)
		return;
	for (double& value : u)
		if (value < 0.5)
			value += 1.0;
}
} // namespace

// Spherical: u = the angle around the frame's Z axis over 2pi, v = asin(z / |p|) / pi + 0.5.
bool CVornicGeometry::ProjectSpherical(CVornicTextureCoordinatesTable* texture, const CVornicMatrix& frame)
{
	if (!Prepare(this, texture))
		return false;
	CVornicVerticiesTable* vertices = VerticiesTable();
	CVornicPolygonsTable* polygons = PolygonsTable();
	SeamWriter writer{this, texture, {}, {}};
	auto duplicate = [this, texture](unsigned long i) { return DuplicateVertex(i, texture); };
	for (unsigned int k = 0; k < polygons->Size(); ++k)
	{
		CVornic3DPolygon* polygon = polygons->At(k);
		std::vector<double> u;
		std::vector<double> v;
		for (unsigned int c = 0; c < polygon->NumberOfCorners(); ++c)
		{
			const CVornic3DVertex p = Local(*vertices->At(polygon->VertexIndex(c)), frame);
			const double r = p.Length();
			u.push_back(Around(p));
			v.push_back(r > 0.0 ? std::asin(std::clamp(p.Z() / r, -1.0, 1.0)) / std::numbers::pi + 0.5 : 0.5);
		}
		FixSeam(u);
		for (unsigned int c = 0; c < polygon->NumberOfCorners(); ++c)
			writer.Set(polygon, c, u[c], v[c], duplicate);
	}
	return true;
}

// Cylindrical: the unit cylinder of the frame runs along Z from -0.5 to 0.5; u = the angle
// around Z over 2pi and v = z + 0.5. With caps, faces whose normal is closer to Z than to the
// side are projected flat: u = x / 2 + 0.5, v = y / 2 + 0.5.
bool CVornicGeometry::ProjectCylindrical(CVornicTextureCoordinatesTable* texture, const CVornicMatrix& frame, bool caps)
{
	if (!Prepare(this, texture))
		return false;
	CVornicVerticiesTable* vertices = VerticiesTable();
	CVornicPolygonsTable* polygons = PolygonsTable();
	SeamWriter writer{this, texture, {}, {}};
	auto duplicate = [this, texture](unsigned long i) { return DuplicateVertex(i, texture); };
	for (unsigned int k = 0; k < polygons->Size(); ++k)
	{
		CVornic3DPolygon* polygon = polygons->At(k);
		std::vector<CVornic3DVertex> local;
		for (unsigned int c = 0; c < polygon->NumberOfCorners(); ++c)
			local.push_back(Local(*vertices->At(polygon->VertexIndex(c)), frame));
		CVornic3DVertex n = (local[1] - local[0]) ^ (local[2] - local[0]);
		n.Normalize();
		std::vector<double> u;
		std::vector<double> v;
		const bool cap = caps && std::fabs(n.Z()) > std::sqrt(n.X() * n.X() + n.Y() * n.Y());
		for (const CVornic3DVertex& p : local)
		{
			u.push_back(cap ? p.X() * 0.5 + 0.5 : Around(p));
			v.push_back(cap ? p.Y() * 0.5 + 0.5 : p.Z() + 0.5);
		}
		if (!cap)
			FixSeam(u);
		for (unsigned int c = 0; c < polygon->NumberOfCorners(); ++c)
			writer.Set(polygon, c, u[c], v[c], duplicate);
	}
	return true;
}

} // namespace Vornic
