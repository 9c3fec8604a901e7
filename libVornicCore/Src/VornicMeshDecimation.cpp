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
} // namespace

CVornicMeshDecimation* CVornicMeshDecimation::MeshReduction(TableCollection tables, double ratio, void (*progress)(double))
{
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
	uint64_t polygonCount = 0;
	if (tables.polygons != nullptr)
	{
		polygonCount = tables.polygons->Size();
		for (unsigned int i = 0; i < tables.polygons->Size(); ++i)
		{
			CVornic3DPolygon* polygon = tables.polygons->At(i);
			// Only triangles take part: no triangle is made from another polygon's corners.
			if (polygon == nullptr || polygon->NumberOfCorners() != 3)
				continue;
			triangles.emplace_back(static_cast<int>(polygon->VertexIndex(0)), static_cast<int>(polygon->VertexIndex(1)),
				static_cast<int>(polygon->VertexIndex(2)));
		}
	}
	const double vertexCount = tables.vertices != nullptr ? double(tables.vertices->Size()) : 0.0;
	CVornicMeshDecimation* decimation = new CVornicMeshDecimation();
	decimation->setCallBack(progress);
	decimation->InitializeVariables(std::move(positions), std::move(normals), std::move(texCoords), std::move(triangles));
	decimation->m_errorBound = ratio;
	decimation->m_targetVertices = static_cast<int>((1.0 - ratio) * vertexCount);
	decimation->m_targetTriangles = static_cast<int>((1.0 - ratio) * double(polygonCount));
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
	if (object == nullptr)
		return nullptr;
	CVornicMeshRef source(object);
	const int vertexCount = source.GetVertexCount();
	const int polygonCount = source.GetTrianglesCount();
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
	triangles.reserve(static_cast<size_t>(polygonCount));
	for (int i = 0; i < polygonCount; ++i)
	{
		// A polygon that is not a triangle leaves the marker in place and is skipped.
		Vec3i t(-1, -1, -1);
		source.GetTriangleAt(i, t.x, t.y, t.z);
		if (t.x >= 0)
			triangles.push_back(t);
	}

	CVornicMeshDecimation decimation;
	decimation.InitializeVariables(std::move(positions), std::move(normals), std::move(texCoords), std::move(triangles));
	decimation.Decimate(static_cast<unsigned long>(static_cast<long>(static_cast<int>(vertexCount * keepFraction))),
		static_cast<unsigned long>(static_cast<long>(static_cast<int>(polygonCount * keepFraction))), 1.0);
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
