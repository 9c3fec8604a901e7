#include "VornicMeshDecimation.h"

#include "Vornic3DObject.h"
#include "Vornic3DPolygon.h"
#include "VornicGeometry.h"
#include "VornicMeshRef.h"
#include "VornicPolygonsTable.h"
#include "VornicTextureCoordinate.h"
#include "VornicTextureCoordinatesTable.h"
#include "VornicVerticiesNormalsTable.h"
#include "VornicVerticiesTable.h"

#include <algorithm>
#include <cmath>

namespace Vornic
{

CVornicMeshDecimation::CVornicMeshDecimation() = default;

CVornicMeshDecimation::~CVornicMeshDecimation()
{
	// The decimator's memory goes before the arrays it points into.
	ReleaseMemory();
}

void CVornicMeshDecimation::InitializeVariables(std::vector<Vec3f> positions, std::vector<Vec3f> normals, std::vector<Vec2f> texCoords,
	std::vector<Vec3i> triangles)
{
	m_positions = std::move(positions);
	m_normals = std::move(normals);
	m_texCoords = std::move(texCoords);
	m_triangles = std::move(triangles);
	// Per-vertex arrays of another length cannot be read per vertex: they are passed as none.
	Vec3f* normalData = !m_normals.empty() && m_normals.size() >= m_positions.size() ? m_normals.data() : nullptr;
	Vec2f* texData = !m_texCoords.empty() && m_texCoords.size() >= m_positions.size() ? m_texCoords.data() : nullptr;
	Initialize(static_cast<unsigned long>(m_positions.size()), static_cast<unsigned long>(m_triangles.size()), m_positions.data(),
		m_triangles.data(), normalData, texData);
}

bool CVornicMeshDecimation::Decimate()
{
	// Negative targets widen to large unsigned values, which stop before the first collapse.
	return MeshDecimator::Decimate(static_cast<unsigned long>(static_cast<long>(m_targetVertices)),
		static_cast<unsigned long>(static_cast<long>(m_targetTriangles)), m_errorBound);
}

bool CVornicMeshDecimation::Decimate(unsigned long targetVertices, unsigned long targetTriangles, double errorBound)
{
	return MeshDecimator::Decimate(targetVertices, targetTriangles, errorBound);
}

void CVornicMeshDecimation::GetSimplifiedMeshData(Vec3f* positions, Vec3f* normals, Vec2f* texCoords, Vec3i* triangles) const
{
	GetMeshData(positions, triangles, normals, texCoords);
}

void CVornicMeshDecimation::LoadReducedData(std::vector<Vec3f>& positions, std::vector<Vec3f>& normals, std::vector<Vec2f>& texCoords,
	std::vector<Vec3i>& triangles)
{
	positions.resize(GetNVertices());
	normals.resize(HasNormals() ? GetNVertices() : 0);
	texCoords.resize(HasTexCoords() ? GetNVertices() : 0);
	triangles.resize(GetNTriangles());
	GetMeshData(positions.data(), triangles.data(), normals.empty() ? nullptr : normals.data(), texCoords.empty() ? nullptr : texCoords.data());
}

namespace
{
void GatherVectors(CVornic3DVectorsTable* table, std::vector<VornicMeshDecimation::Vec3<float>>& out)
{
	if (table == nullptr)
		return;
	out.reserve(table->Size());
	for (unsigned long i = 0; i < table->Size(); ++i)
		if (const CVornic3DVertex* v = table->At(i))
			out.emplace_back(static_cast<float>(v->X()), static_cast<float>(v->Y()), static_cast<float>(v->Z()));
}

// The triangles of the table's polygons: a triangle as it stands, a polygon of more corners as
// the fan (0, i, i + 1), so a quad gives (0, 1, 2) and (0, 2, 3). Polygons of fewer than three
// corners, or with a corner that names no vertex, are left out.
void GatherTriangles(const CVornicPolygonsTable* table, size_t vertexCount, std::vector<VornicMeshDecimation::Vec3<int>>& out)
{
	if (table == nullptr)
		return;
	for (unsigned int i = 0; i < table->Size(); ++i)
	{
		const CVornic3DPolygon* polygon = table->At(i);
		// A polygon keeps three entries even with fewer corners set.
		const unsigned int corners = polygon != nullptr ? std::min(polygon->NumberOfCorners(), polygon->CornerCount()) : 0;
		if (corners < 3)
			continue;
		bool valid = true;
		for (unsigned int c = 0; c < corners && valid; ++c)
			valid = polygon->VertexIndex(c) < vertexCount;
		if (!valid)
			continue;
		for (unsigned int c = 1; c + 1 < corners; ++c)
			out.emplace_back(static_cast<int>(polygon->VertexIndex(0)), static_cast<int>(polygon->VertexIndex(c)),
				static_cast<int>(polygon->VertexIndex(c + 1)));
	}
}
} // namespace

CVornicMeshDecimation* CVornicMeshDecimation::MeshReduction(TableCollection tables, double ratio, void (*progress)(double))
{
	if (std::isnan(ratio))
		return nullptr;
	ratio = std::clamp(ratio, 0.0, 1.0);
	std::vector<Vec3f> positions;
	std::vector<Vec3f> normals;
	std::vector<Vec2f> texCoords;
	std::vector<Vec3i> triangles;
	GatherVectors(tables.vertices, positions);
	GatherVectors(tables.normals, normals);
	if (tables.textureCoordinates != nullptr)
		for (unsigned long i = 0; i < tables.textureCoordinates->Size(); ++i)
			if (const CVornicTextureCoordinate* t = tables.textureCoordinates->At(i))
				texCoords.emplace_back(static_cast<float>(t->U()), static_cast<float>(t->V()));
	GatherTriangles(tables.polygons, positions.size(), triangles);
	const double vertexCount = double(positions.size());
	const double triangleCount = double(triangles.size());
	CVornicMeshDecimation* decimation = new CVornicMeshDecimation();
	decimation->setCallBack(progress);
	decimation->InitializeVariables(std::move(positions), std::move(normals), std::move(texCoords), std::move(triangles));
	decimation->m_errorBound = ratio;
	// The triangle target counts the triangles handed to the decimator: a quad split in two
	// counts twice and a skipped polygon not at all, so the ratio holds for what is decimated.
	decimation->m_targetVertices = static_cast<int>((1.0 - ratio) * vertexCount);
	decimation->m_targetTriangles = static_cast<int>((1.0 - ratio) * triangleCount);
	return decimation;
}

void CVornicMeshDecimation::CreateAndFillSimplifiedTables(TableCollection& out, CVornicDocument* document)
{
	out.polygons = CVornicPolygonsTable::Create(document);
	out.vertices = CVornicVerticiesTable::Create(document, true);
	std::vector<Vec3f> positions;
	std::vector<Vec3f> normals;
	std::vector<Vec2f> texCoords;
	std::vector<Vec3i> triangles;
	LoadReducedData(positions, normals, texCoords, triangles);
	if (!normals.empty())
		out.normals = CVornicVerticiesNormalsTable::Create(document, true);
	if (!texCoords.empty())
		out.textureCoordinates = CVornicTextureCoordinatesTable::Create(document, true);
	for (size_t i = 0; i < positions.size(); ++i)
	{
		out.vertices->PushBack(double(positions[i].x), double(positions[i].y), double(positions[i].z));
		if (!normals.empty())
			out.normals->PushBack(double(normals[i].x), double(normals[i].y), double(normals[i].z));
		if (!texCoords.empty())
			out.textureCoordinates->PushBack(double(texCoords[i].x), double(texCoords[i].y));
	}
	const int count = static_cast<int>(positions.size());
	for (const Vec3i& t : triangles)
		if (t.x >= 0 && t.y >= 0 && t.z >= 0 && t.x < count && t.y < count && t.z < count)
			out.polygons->AddPolygon(t.x, t.y, t.z);
}

CVornic3DObject* CVornicMeshDecimation::MeshReduction(CVornic3DObject* object, double keepFraction)
{
	if (object == nullptr || std::isnan(keepFraction))
		return nullptr;
	keepFraction = std::clamp(keepFraction, 0.0, 1.0);
	// The new tables go to this object only: a geometry that other objects show is copied first,
	// so that their own texture-coordinate tables keep matching their vertices.
	object->PrivateGeometry(false);
	CVornicMeshRef source(object);
	const int vertexCount = source.GetVertexCount();
	std::vector<Vec3f> positions(static_cast<size_t>(vertexCount));
	for (int i = 0; i < vertexCount; ++i)
		source.GetVertexAt(i, positions[i].x, positions[i].y, positions[i].z);
	std::vector<Vec3f> normals;
	if (source.NormalsExist())
	{
		normals.resize(static_cast<size_t>(vertexCount));
		for (int i = 0; i < vertexCount; ++i)
			source.GetNormalAt(i, normals[i].x, normals[i].y, normals[i].z);
	}
	std::vector<Vec2f> texCoords;
	if (source.TexelsExist())
	{
		texCoords.resize(static_cast<size_t>(vertexCount));
		for (int i = 0; i < vertexCount; ++i)
			source.GetTexelAt(i, texCoords[i].x, texCoords[i].y);
	}
	std::vector<Vec3i> triangles;
	// As in the table form, the triangles handed to the decimator are what the fraction counts.
	GatherTriangles(object->Geometry()->PolygonsTable(), positions.size(), triangles);
	const int triangleCount = static_cast<int>(triangles.size());

	CVornicMeshDecimation decimation;
	decimation.InitializeVariables(std::move(positions), std::move(normals), std::move(texCoords), std::move(triangles));
	decimation.Decimate(static_cast<unsigned long>(vertexCount * keepFraction), static_cast<unsigned long>(triangleCount * keepFraction), 1.0);
	std::vector<Vec3f> outPositions;
	std::vector<Vec3f> outNormals;
	std::vector<Vec2f> outTexCoords;
	std::vector<Vec3i> outTriangles;
	decimation.LoadReducedData(outPositions, outNormals, outTexCoords, outTriangles);

	CVornicDocument* document = object->Document();
	CVornicGeometry* geometry = object->Geometry();
	geometry->SetVerticiesTable(CVornicVerticiesTable::Create(document, true));
	geometry->SetVerticiesNormalsTable(CVornicVerticiesNormalsTable::Create(document, true));
	geometry->SetPolygonsTable(CVornicPolygonsTable::Create(document));
	object->SetTextureCoordinatesTable(CVornicTextureCoordinatesTable::Create(document, true));
	CVornicMeshRef target(object);
	for (const Vec3f& p : outPositions)
		target.PushBackVertex(p.x, p.y, p.z);
	for (const Vec3f& n : outNormals)
		target.PushBackNormal(n.x, n.y, n.z);
	for (const Vec2f& t : outTexCoords)
		target.PushBackTexel(t.x, t.y);
	const int count = static_cast<int>(outPositions.size());
	for (const Vec3i& t : outTriangles)
		if (t.x >= 0 && t.y >= 0 && t.z >= 0 && t.x < count && t.y < count && t.z < count)
			target.PushBackTriangle(t.x, t.y, t.z);
	return object;
}

} // namespace Vornic
