#include "VornicMesh.h"

#include "VornicMeshBridge.h"

#include "Vornic3DObject.h"
#include "Vornic3DPolygon.h"
#include "VornicGeometry.h"
#include "VornicPolyLinesTable.h"
#include "VornicPolygonsTable.h"
#include "VornicRigGeometryTable.h"
#include "VornicSceneNode.h"
#include "VornicTextureCoordinate.h"
#include "VornicTextureCoordinatesTable.h"
#include "VornicVerticiesNormalsTable.h"
#include "VornicVerticiesTable.h"

#include <algorithm>
#include <cmath>
#include <numeric>
#include <vector>

namespace Vornic
{

namespace
{
// The attributes that take part in a vertex comparison; a null pointer takes no part.
struct MeshPointContext
{
	const ON_3fPoint* positions = nullptr;
	const ON_2fPoint* texture = nullptr;
	const ON_3fVector* normals = nullptr;
	const ON_SurfaceCurvature* curvatures = nullptr;
	const ON_Color* colours = nullptr;
};

// Whether a value the comparison reads for vertex v is not a number: its position, or a normal,
// texture coordinate or curvature that takes part.
bool HasNaNAttribute(int v, const MeshPointContext& context)
{
	const auto nan3 = [](double x, double y, double z) { return std::isnan(x) || std::isnan(y) || std::isnan(z); };
	if (nan3(context.positions[v].x, context.positions[v].y, context.positions[v].z))
		return true;
	if (context.normals != nullptr && nan3(context.normals[v].x, context.normals[v].y, context.normals[v].z))
		return true;
	if (context.texture != nullptr && (std::isnan(context.texture[v].x) || std::isnan(context.texture[v].y)))
		return true;
	return context.curvatures != nullptr && (std::isnan(context.curvatures[v].k1) || std::isnan(context.curvatures[v].k2));
}

// -1, 0 or 1 for vertices i and j: differences are taken j minus i, so sorting with it puts larger
// x (then y, z, normal, texture coordinate, colour, curvature) first. It is a total order: a vertex
// with a NaN in an attribute that takes part comes after every vertex without one (a NaN difference
// would compare equal to everything), and such vertices compare equal among themselves.
int CompareMeshPoint(int i, int j, const MeshPointContext& context)
{
	const bool nanI = HasNaNAttribute(i, context);
	const bool nanJ = HasNaNAttribute(j, context);
	if (nanI || nanJ)
		return nanI == nanJ ? 0 : (nanI ? 1 : -1);
	// The sign of value(j) - value(i), compared rather than subtracted so that equal infinities
	// are equal and the next attribute decides.
	const auto sign = [](double valueI, double valueJ) { return valueJ < valueI ? -1 : (valueJ > valueI ? 1 : 0); };
	int d = sign(context.positions[i].x, context.positions[j].x);
	if (d == 0)
		d = sign(context.positions[i].y, context.positions[j].y);
	if (d == 0)
		d = sign(context.positions[i].z, context.positions[j].z);
	if (d == 0 && context.normals != nullptr)
	{
		d = sign(context.normals[i].x, context.normals[j].x);
		if (d == 0)
			d = sign(context.normals[i].y, context.normals[j].y);
		if (d == 0)
			d = sign(context.normals[i].z, context.normals[j].z);
	}
	if (d == 0 && context.texture != nullptr)
	{
		d = sign(context.texture[i].x, context.texture[j].x);
		if (d == 0)
			d = sign(context.texture[i].y, context.texture[j].y);
	}
	if (d == 0 && context.colours != nullptr)
	{
		// The packed colours compare as signed integers.
		d = sign(static_cast<int>(context.colours[i].value), static_cast<int>(context.colours[j].value));
	}
	if (d == 0 && context.curvatures != nullptr)
	{
		d = sign(context.curvatures[i].k1, context.curvatures[j].k1);
		if (d == 0)
			d = sign(context.curvatures[i].k2, context.curvatures[j].k2);
	}
	return d;
}

std::vector<int> SortedVertexIndices(int count, const MeshPointContext& context)
{
	std::vector<int> order(static_cast<size_t>(count));
	std::iota(order.begin(), order.end(), 0);
	// a before b when b - a is negative: the larger value comes first.
	std::stable_sort(order.begin(), order.end(), [&](int a, int b) { return CompareMeshPoint(a, b, context) < 0; });
	return order;
}

ON_3fVector Unitized(double x, double y, double z)
{
	const double length = std::sqrt(x * x + y * y + z * z);
	if (length <= 0.0 || !std::isfinite(length))
		return ON_3fVector{static_cast<float>(x), static_cast<float>(y), static_cast<float>(z)};
	return ON_3fVector{static_cast<float>(x / length), static_cast<float>(y / length), static_cast<float>(z / length)};
}

// Rebuilds the mesh in the new numbering (remap: old vertex -> new vertex), visiting old vertices in
// ascending index so that the member with the highest old index wins. sumNormals: the new normal is
// the unit sum of the group's normals; keepAttributes: texture coordinates, colours and curvatures
// are copied (else emptied).
void Renumber(CVornicON_Mesh& mesh, const std::vector<int>& remap, int newCount, bool sumNormals, bool keepAttributes)
{
	const size_t oldCount = mesh.m_V.size();
	std::vector<ON_3fPoint> positions(static_cast<size_t>(newCount));
	for (size_t v = 0; v < oldCount; ++v)
		positions[remap[v]] = mesh.m_V[v];

	std::vector<ON_3fVector> normals;
	if (mesh.HasVertexNormals())
	{
		if (sumNormals)
		{
			std::vector<double> sum(static_cast<size_t>(newCount) * 3, 0.0);
			for (size_t v = 0; v < oldCount; ++v)
			{
				sum[remap[v] * 3] += mesh.m_N[v].x;
				sum[remap[v] * 3 + 1] += mesh.m_N[v].y;
				sum[remap[v] * 3 + 2] += mesh.m_N[v].z;
			}
			normals.resize(static_cast<size_t>(newCount));
			for (int n = 0; n < newCount; ++n)
				normals[n] = Unitized(sum[n * 3], sum[n * 3 + 1], sum[n * 3 + 2]);
		}
		else
		{
			normals.resize(static_cast<size_t>(newCount));
			for (size_t v = 0; v < oldCount; ++v)
				normals[remap[v]] = mesh.m_N[v];
		}
	}

	std::vector<ON_2fPoint> texture;
	std::vector<ON_Color> colours;
	std::vector<ON_SurfaceCurvature> curvatures;
	if (keepAttributes)
	{
		if (mesh.HasTextureCoordinates())
		{
			texture.resize(static_cast<size_t>(newCount));
			for (size_t v = 0; v < oldCount; ++v)
				texture[remap[v]] = mesh.m_T[v];
		}
		if (mesh.HasVertexColors())
		{
			colours.resize(static_cast<size_t>(newCount));
			for (size_t v = 0; v < oldCount; ++v)
				colours[remap[v]] = mesh.m_C[v];
		}
		if (mesh.HasPrincipalCurvatures())
		{
			curvatures.resize(static_cast<size_t>(newCount));
			for (size_t v = 0; v < oldCount; ++v)
				curvatures[remap[v]] = mesh.m_K[v];
		}
	}

	auto map = [&](int index) { return index >= 0 && static_cast<size_t>(index) < oldCount ? remap[index] : index; };
	for (ON_MeshFace& face : mesh.m_F)
		for (int& corner : face.vi)
			corner = map(corner);
	for (std::vector<int>& ngon : mesh.m_Ngons)
		for (int& corner : ngon)
			corner = map(corner);

	mesh.m_V.swap(positions);
	mesh.m_N.swap(normals);
	mesh.m_T.swap(texture);
	mesh.m_C.swap(colours);
	mesh.m_K.swap(curvatures);
	mesh.DestroyPartition();
	mesh.DestroyTopology();
}
} // namespace

CVornicON_Mesh::~CVornicON_Mesh() = default;

bool CVornicON_Mesh::CombineIdenticalVertices(bool ignoreNormals, bool ignoreTextureCoordinates, std::map<int, int>& faceMap)
{
	const int count = VertexCount();
	if (count == 0)
		return false;
	MeshPointContext context;
	context.positions = m_V.data();
	if (HasVertexNormals() && !ignoreNormals)
		context.normals = m_N.data();
	if (!ignoreTextureCoordinates)
	{
		if (HasTextureCoordinates())
			context.texture = m_T.data();
		if (HasVertexColors())
			context.colours = m_C.data();
		if (HasPrincipalCurvatures())
			context.curvatures = m_K.data();
	}
	const std::vector<int> order = SortedVertexIndices(count, context);
	std::vector<int> remap(static_cast<size_t>(count), 0);
	int groups = 0;
	size_t runStart = 0;
	for (size_t k = 0; k < order.size(); ++k)
	{
		// A vertex with a NaN that takes part never merges, also not with another such vertex.
		if (k > 0 && (HasNaNAttribute(order[k], context) || CompareMeshPoint(order[runStart], order[k], context) != 0))
		{
			++groups;
			runStart = k;
		}
		remap[order[k]] = groups;
	}
	const int newCount = groups + 1;
	if (newCount == count)
		return false;

	Renumber(*this, remap, newCount, ignoreNormals, !ignoreTextureCoordinates);

	// Faces that became degenerate are dropped; the map lists every kept face's old index.
	std::vector<ON_MeshFace> kept;
	kept.reserve(m_F.size());
	for (size_t f = 0; f < m_F.size(); ++f)
	{
		const ON_MeshFace& face = m_F[f];
		if (face.vi[0] == face.vi[1] || face.vi[1] == face.vi[2] || face.vi[0] == face.vi[2])
			continue;
		faceMap[static_cast<int>(kept.size())] = static_cast<int>(f);
		kept.push_back(face);
	}
	m_F.swap(kept);
	m_FN.clear();
	return true;
}

bool CVornicON_Mesh::CombineCoincidentVertices(ON_3fVector tolerance, double)
{
	const int count = VertexCount();
	if (count == 0)
		return false;
	MeshPointContext context;
	context.positions = m_V.data();
	const std::vector<int> order = SortedVertexIndices(count, context);
	const double radius = std::sqrt(double(tolerance.x) * tolerance.x + double(tolerance.y) * tolerance.y + double(tolerance.z) * tolerance.z);
	const float limit = static_cast<float>(radius);

	std::vector<int> cluster(order.size(), -1); // by sorted position
	int clusters = 0;
	size_t start = 0;
	while (start < order.size())
	{
		// The window: entries whose x lies within tolerance.x below the first one's.
		size_t end = start + 1;
		const float x0 = m_V[order[start]].x;
		while (end < order.size() && x0 - m_V[order[end]].x <= tolerance.x)
			++end;
		for (size_t k = start; k < end; ++k)
		{
			if (cluster[k] >= 0)
				continue;
			const int id = clusters++;
			const ON_3fPoint& pk = m_V[order[k]];
			for (size_t i = k; i < end; ++i)
			{
				const ON_3fPoint& pi = m_V[order[i]];
				const double dx = double(pi.x) - pk.x, dy = double(pi.y) - pk.y, dz = double(pi.z) - pk.z;
				if (static_cast<float>(std::sqrt(dx * dx + dy * dy + dz * dz)) <= limit)
					cluster[i] = id;
			}
		}
		start = end;
	}
	if (clusters == 0 || clusters == count)
		return false;
	std::vector<int> remap(static_cast<size_t>(count), 0);
	for (size_t k = 0; k < order.size(); ++k)
		remap[order[k]] = cluster[k];
	Renumber(*this, remap, clusters, true, false);
	return true;
}

CVornicMesh::CVornicMesh() : m_mesh(new CVornicON_Mesh()) {}

CVornicMesh::~CVornicMesh()
{
	delete m_mesh;
}

void CVornicMesh::FillIntoVornicMesh(CVornicVerticiesTable* vertices, CVornicVerticiesNormalsTable* normals, CVornicPolygonsTable* polygons,
	CVornicTextureCoordinatesTable* textureCoordinates)
{
	AppendTablesToONMesh(*m_mesh, vertices, normals, polygons, textureCoordinates);
}

bool CVornicMesh::CombineIdenticalVertices(bool ignoreNormals, bool ignoreTextureCoordinates, std::map<int, int>& faceMap)
{
	return m_mesh->CombineIdenticalVertices(ignoreNormals, ignoreTextureCoordinates, faceMap);
}

bool CVornicMesh::CombineIdenticalVertices(bool ignoreNormals, bool ignoreTextureCoordinates)
{
	const size_t before = m_mesh->m_V.size();
	m_mesh->ON_Mesh::CombineIdenticalVertices(ignoreNormals, ignoreTextureCoordinates, nullptr);
	return m_mesh->m_V.size() != before;
}

bool CVornicMesh::CombineCoincidentVertices(CVornic3DVertex tolerance, double unused)
{
	return m_mesh->CombineCoincidentVertices(
		ON_3fVector{static_cast<float>(tolerance.X()), static_cast<float>(tolerance.Y()), static_cast<float>(tolerance.Z())}, unused);
}

void CVornicMesh::BuildTables(CVornicDocument* document, MeshTableCollection& out)
{
	out.vertices = CVornicVerticiesTable::Create(document, true);
	out.normals = CVornicVerticiesNormalsTable::Create(document, true);
	const ON_Mesh* source = m_mesh;
	ON_Mesh computed;
	if (!m_mesh->HasVertexNormals())
	{
		// Normals computed on a copy; the mesh itself stays as it is.
		computed.m_V = m_mesh->m_V;
		computed.m_F = m_mesh->m_F;
		computed.ComputeVertexNormals();
		source = &computed;
	}
	const bool withNormals = source->HasVertexNormals();
	for (size_t v = 0; v < m_mesh->m_V.size(); ++v)
	{
		const ON_3fPoint& p = m_mesh->m_V[v];
		out.vertices->PushBack(double(p.x), double(p.y), double(p.z));
		if (withNormals)
		{
			const ON_3fVector& n = source->m_N[v];
			out.normals->PushBack(double(n.x), double(n.y), double(n.z));
		}
	}
	out.polygons = CVornicPolygonsTable::Create(document);
	for (const ON_MeshFace& face : m_mesh->m_F)
	{
		out.polygons->AddPolygon(face.vi[0], face.vi[1], face.vi[2]);
		if (face.IsQuad())
			out.polygons->AddPolygon(face.vi[0], face.vi[2], face.vi[3]);
	}
	out.textureCoordinates = nullptr;
	if (m_mesh->HasTextureCoordinates())
	{
		out.textureCoordinates = CVornicTextureCoordinatesTable::Create(document, true);
		for (const ON_2fPoint& t : m_mesh->m_T)
			out.textureCoordinates->PushBack(double(t.x), double(t.y));
	}
}

CVornic3DObject* CVornicMesh::LoadMesh(CVornicMaterial* material, CVornicTransform* transform, CVornicSceneNode* parent)
{
	if (m_mesh->m_F.empty() || m_mesh->m_V.empty())
		return nullptr;
	CVornic3DObject* object = CVornic3DObject::Create(nullptr);
	object->SetParent(parent);
	object->SetLocalTransform(transform);
	CVornicGeometry* geometry = CVornicGeometry::Create(nullptr);
	MeshTableCollection tables;
	BuildTables(nullptr, tables);
	geometry->SetVerticiesTable(tables.vertices);
	if (tables.normals->Size() > 0)
		geometry->SetVerticiesNormalsTable(tables.normals);
	geometry->SetPolygonsTable(tables.polygons);
	object->SetGeometry(geometry);
	object->SetMaterial(material);
	if (tables.textureCoordinates != nullptr)
		object->SetTextureCoordinatesTable(tables.textureCoordinates);
	return object;
}

void CVornicMesh::ExteractFromVornicMesh(MeshTableCollection& out, CVornicDocument* document)
{
	if (m_mesh->m_F.empty() || m_mesh->m_V.empty())
		return;
	BuildTables(document, out);
}

void CVornicMesh::CombineIdenticalVerticesInPlace(CVornicVerticiesTable* vertices, CVornicVerticiesNormalsTable* normals,
	CVornicPolygonsTable* polygons, CVornicTextureCoordinatesTable* textureCoordinates, bool ignoreTextureCoordinates,
	CVornicRigGeometryTable* rig)
{
	CVornicMesh welded;
	welded.FillIntoVornicMesh(vertices, normals, polygons, textureCoordinates);
	// Remember, per face corner, the original vertex index before the weld renumbers it.
	std::vector<ON_MeshFace> originalFaces = welded.m_mesh->m_F;
	welded.m_mesh->ON_Mesh::CombineIdenticalVertices(false, ignoreTextureCoordinates || textureCoordinates == nullptr, nullptr);

	std::map<int, int> representative; // welded index -> original vertex index
	if (polygons != nullptr && welded.m_mesh->m_F.size() == polygons->Size())
	{
		for (size_t c = 0; c < welded.m_mesh->m_F.size(); ++c)
		{
			int corners[3];
			for (int k = 0; k < 3; ++k)
			{
				const int s = welded.m_mesh->m_F[c].vi[k];
				auto found = representative.find(s);
				if (found == representative.end())
					found = representative.emplace(s, originalFaces[c].vi[k]).first;
				corners[k] = found->second;
			}
			CVornic3DPolygon triangle(corners[0], corners[1], corners[2]);
			polygons->ModifyPolygonAt(static_cast<unsigned int>(c), &triangle);
		}
	}

	// With no polygon renumbered (no polygons, or a face count that no longer matches them) a rebuilt
	// table would hold no weights at all; the old one still fits the unchanged polygons, so it stays.
	if (rig != nullptr && !representative.empty())
	{
		CVornicRigGeometryTable* rebuilt = CVornicRigGeometryTable::Create(rig->Document());
		for (const auto& entry : representative)
		{
			const unsigned int vertex = static_cast<unsigned int>(entry.second);
			for (const auto& influence : rig->GetSkeletonJointWeight(vertex))
				rebuilt->SetSkeletonJointData(influence.first, vertex, influence.second);
		}
		for (CVornicGeometry* geometry : rig->ListGeometriesReferencingThisTable())
			if (geometry != nullptr)
				geometry->SetRigGeometryTable(rebuilt);
		rebuilt->SetNonBakedVerticesTable(rig->GetNonBakedVerticesTable());
		rebuilt->SetNonBakedVerticesNormalsTable(rig->GetNonBakedVerticesNormalsTable());
		// No geometry uses the old table any more: it leaves the document (and is not written with
		// it), and references that still name it answer null.
		delete rig;
	}
}

void CVornicMesh::CombineIdenticalVerticesInPlace(CVornicVerticiesTable* vertices, CVornicPolyLinesTable* lines)
{
	if (vertices == nullptr || lines == nullptr)
		return;
	std::vector<unsigned long> used;
	lines->UsedIndexes(used);
	std::map<CVornic3DVertex, int> firstAt;
	std::map<int, int> representative;
	for (unsigned long index : used)
	{
		const CVornic3DVertex* v = vertices->At(index);
		if (v == nullptr)
			continue;
		const auto found = firstAt.emplace(*v, static_cast<int>(index)).first;
		representative[static_cast<int>(index)] = found->second;
	}
	for (unsigned long i = 0; i < lines->Size(); ++i)
	{
		int first = 0;
		int last = 0;
		lines->GetLineAt(i, first, last);
		const auto a = representative.find(first);
		const auto b = representative.find(last);
		lines->ModifyLineAt(i, a != representative.end() ? a->second : first, b != representative.end() ? b->second : last);
	}
}

void CVornicMesh::CombineIdenticalVerticesInPlace(CVornicVerticiesTable* vertices, CVornicVerticiesNormalsTable* normals,
	CVornicPolygonsTable* polygons, CVornicPolyLinesTable* lines, CVornicTextureCoordinatesTable* textureCoordinates,
	bool ignoreTextureCoordinates)
{
	if (polygons != nullptr && polygons->Size() > 0)
		CombineIdenticalVerticesInPlace(vertices, normals, polygons, textureCoordinates, ignoreTextureCoordinates, nullptr);
	if (lines != nullptr && lines->Size() > 0)
		CombineIdenticalVerticesInPlace(vertices, lines);
}

} // namespace Vornic
