#include "VornicMeshRef.h"

#include "Vornic3DObject.h"
#include "Vornic3DPolygon.h"
#include "VornicDocumentsContainer.h"
#include "VornicGeometry.h"
#include "VornicPolyLinesTable.h"
#include "VornicPolygonsTable.h"
#include "VornicTextureCoordinate.h"
#include "VornicTextureCoordinatesTable.h"
#include "VornicVerticiesNormalsTable.h"
#include "VornicVerticiesTable.h"

namespace Vornic
{

CVornicMeshRef::CVornicMeshRef(CVornicDocument* document)
	: m_vertices(CVornicVerticiesTable::Create(document, true))
	, m_normals(CVornicVerticiesNormalsTable::Create(document, true))
	, m_textureCoordinates(CVornicTextureCoordinatesTable::Create(document, true))
	, m_polygons(CVornicPolygonsTable::Create(document))
	, m_lines(CVornicPolyLinesTable::Create(document))
{
}

CVornicMeshRef::CVornicMeshRef(CVornic3DObject* object)
{
	if (object == nullptr)
		object = CVornic3DObject::Create(CVornicDocumentsContainer::DocumentsContainer()->TheTempDocument());
	CVornicDocument* document = object->Document();
	CVornicGeometry* geometry = object->Geometry();
	if (geometry == nullptr)
	{
		geometry = CVornicGeometry::Create(document);
		object->SetGeometry(geometry);
	}
	m_vertices = geometry->VerticiesTable();
	if (m_vertices == nullptr)
	{
		m_vertices = CVornicVerticiesTable::Create(document, true);
		geometry->SetVerticiesTable(m_vertices);
	}
	m_normals = geometry->VerticiesNormalsTable();
	if (m_normals == nullptr)
	{
		m_normals = CVornicVerticiesNormalsTable::Create(document, true);
		geometry->SetVerticiesNormalsTable(m_normals);
	}
	m_polygons = geometry->PolygonsTable();
	if (m_polygons == nullptr)
	{
		m_polygons = CVornicPolygonsTable::Create(document);
		geometry->SetPolygonsTable(m_polygons);
	}
	m_lines = geometry->PolyLinesTable();
	if (m_lines == nullptr)
	{
		m_lines = CVornicPolyLinesTable::Create(document);
		geometry->SetPolyLinesTable(m_lines);
	}
	m_textureCoordinates = object->TextureCoordinatesTable();
	if (m_textureCoordinates == nullptr)
	{
		m_textureCoordinates = CVornicTextureCoordinatesTable::Create(document, true);
		object->SetTextureCoordinatesTable(m_textureCoordinates);
	}
}

CVornicMeshRef::~CVornicMeshRef() = default;

void CVornicMeshRef::AssignTablesTo3DObject(CVornic3DObject* object)
{
	if (object == nullptr)
		return;
	CVornicGeometry* geometry = CVornicGeometry::Create(object->Document());
	geometry->SetVerticiesTable(m_vertices);
	geometry->SetVerticiesNormalsTable(m_normals);
	geometry->SetPolygonsTable(m_polygons);
	geometry->SetPolyLinesTable(m_lines);
	object->SetGeometry(geometry);
	object->SetTextureCoordinatesTable(m_textureCoordinates);
}

void CVornicMeshRef::PushBackVertex(float x, float y, float z)
{
	m_vertices->PushBack(double(x), double(y), double(z));
}

void CVornicMeshRef::PushBackNormal(float x, float y, float z)
{
	m_normals->PushBack(double(x), double(y), double(z));
}

void CVornicMeshRef::PushBackTexel(float u, float v)
{
	m_textureCoordinates->PushBack(double(u), double(v));
}

void CVornicMeshRef::PushBackTriangle(int a, int b, int c)
{
	m_polygons->AddPolygon(a, b, c);
}

void CVornicMeshRef::PushBackLine(int& a, int& b)
{
	m_lines->PushBackLine(a, b);
}

void CVornicMeshRef::GetVertexAt(int i, float& x, float& y, float& z)
{
	if (i < 0 || static_cast<unsigned long>(i) >= m_vertices->Size())
		return;
	if (const CVornic3DVertex* v = m_vertices->At(static_cast<unsigned long>(i)))
	{
		x = static_cast<float>(v->X());
		y = static_cast<float>(v->Y());
		z = static_cast<float>(v->Z());
	}
}

void CVornicMeshRef::GetNormalAt(int i, float& x, float& y, float& z)
{
	if (i < 0 || static_cast<unsigned long>(i) >= m_normals->Size())
		return;
	if (const CVornic3DVertex* n = m_normals->At(static_cast<unsigned long>(i)))
	{
		x = static_cast<float>(n->X());
		y = static_cast<float>(n->Y());
		z = static_cast<float>(n->Z());
	}
}

void CVornicMeshRef::GetTexelAt(int i, float& u, float& v)
{
	if (i < 0 || static_cast<unsigned long>(i) >= m_textureCoordinates->Size())
		return;
	if (const CVornicTextureCoordinate* t = m_textureCoordinates->At(static_cast<unsigned long>(i)))
	{
		u = static_cast<float>(t->U());
		v = static_cast<float>(t->V());
	}
}

void CVornicMeshRef::GetTriangleAt(int i, int& a, int& b, int& c)
{
	if (i < 0 || static_cast<uint64_t>(i) >= m_polygons->Size())
		return;
	CVornic3DPolygon* polygon = m_polygons->At(static_cast<unsigned int>(i));
	if (polygon == nullptr || polygon->NumberOfCorners() != 3)
		return;
	a = static_cast<int>(polygon->VertexIndex(0));
	b = static_cast<int>(polygon->VertexIndex(1));
	c = static_cast<int>(polygon->VertexIndex(2));
}

void CVornicMeshRef::GetLineAt(int i, int& a, int& b)
{
	if (i < 0)
		return;
	m_lines->GetLineAt(static_cast<unsigned long>(i), a, b);
}

int CVornicMeshRef::GetVertexCount()
{
	return static_cast<int>(m_vertices->Size());
}

int CVornicMeshRef::GetTrianglesCount()
{
	return static_cast<int>(m_polygons->Size());
}

int CVornicMeshRef::GetLinesCount()
{
	return static_cast<int>(m_lines->Size());
}

bool CVornicMeshRef::TexelsExist()
{
	return m_textureCoordinates->Size() > 0 && m_textureCoordinates->Size() == m_vertices->Size();
}

bool CVornicMeshRef::NormalsExist()
{
	return m_normals->Size() > 0 && m_normals->Size() == m_vertices->Size();
}

} // namespace Vornic
