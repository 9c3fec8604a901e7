#include "VornicLineSet3D.h"

#include "Vornic2DGeometry.h"
#include "Vornic3DObject.h"
#include "VornicBasicTable.h"
#include "VornicDocumentsContainer.h"
#include "VornicLoop.h"
#include "VornicLoops.h"

namespace Vornic
{

CVornicLineSet3D::CVornicLineSet3D(CVornicDocument* document)
{
	if (document == nullptr && CVornicDocumentsContainer::DocumentsContainer()->ActiveDocument() == nullptr)
		return;
	m_geometry = CVornic2DGeometry::Create(document);
	m_geometry->SetBasic2DGeometry(new CVornicBasicLineGeometry());
}

CVornicLineSet3D::CVornicLineSet3D(CVornic3DObject* object)
{
	if (object == nullptr)
		return;
	m_geometry = object->Get2DGeometry();
	if (m_geometry == nullptr)
	{
		m_geometry = CVornic2DGeometry::Create(object->Document());
		object->Set2DGeometry(m_geometry);
	}
	if (m_geometry->GetBasic2DGeometry() == nullptr)
		m_geometry->SetBasic2DGeometry(new CVornicBasicLineGeometry());
}

CVornicLineSet3D::~CVornicLineSet3D() = default;

void CVornicLineSet3D::AssignTo3DObject(CVornic3DObject* object)
{
	if (object != nullptr)
		object->Set2DGeometry(m_geometry);
}

CVornicBasicLineGeometry* CVornicLineSet3D::GetBasicLineGeometry()
{
	// Without any document to hold a 2D geometry, the line set works on a held line geometry.
	if (m_geometry == nullptr && CVornicDocumentsContainer::DocumentsContainer()->ActiveDocument() != nullptr)
		m_geometry = CVornic2DGeometry::Create(nullptr);
	if (m_geometry != nullptr)
		if (auto* lines = dynamic_cast<CVornicBasicLineGeometry*>(m_geometry->GetBasic2DGeometry()))
			return lines;
	// The 2D geometry shows another shape: the line work goes into one held line geometry, so
	// that vertices and lines pushed through different calls stay together.
	if (m_held.get() == nullptr)
		m_held = new CVornicBasicLineGeometry();
	return m_held.get();
}

CVornicLoop* CVornicLineSet3D::GetFirstLoop()
{
	CVornicBasicLineGeometry* lines = GetBasicLineGeometry();
	std::vector<CVornicLoop*> loops;
	lines->LoopsTable(loops);
	if (loops.empty())
	{
		lines->SetLoopsTable({new CVornicLoop()});
		lines->LoopsTable(loops);
	}
	return loops.front();
}

void CVornicLineSet3D::PushBackVertex(float x, float y, float z)
{
	GetBasicLineGeometry()->VerticiesTable()->PushBack(new CVornic3DVertex(x, y, z));
}

void CVornicLineSet3D::PushBackNormal(float, float, float)
{
}

void CVornicLineSet3D::PushBackTexel(float, float)
{
}

void CVornicLineSet3D::PushBackTriangle(int, int, int)
{
}

void CVornicLineSet3D::PushBackLine(int& a, int& b)
{
	GetFirstLoop()->AddEdge(a, b);
}

void CVornicLineSet3D::GetVertexAt(int index, float& x, float& y, float& z)
{
	CVornicBasicVerticesTable* vertices = GetBasicLineGeometry()->VerticiesTable();
	if (index < 0 || static_cast<unsigned long>(index) >= vertices->Size())
		return;
	const CVornic3DVertex p = *vertices->At(static_cast<unsigned long>(index));
	x = static_cast<float>(p.X());
	y = static_cast<float>(p.Y());
	z = static_cast<float>(p.Z());
}

void CVornicLineSet3D::GetNormalAt(int, float&, float&, float&)
{
}

void CVornicLineSet3D::GetTexelAt(int, float&, float&)
{
}

void CVornicLineSet3D::GetTriangleAt(int, int&, int&, int&)
{
}

void CVornicLineSet3D::GetLineAt(int index, int& a, int& b)
{
	if (index < 0)
		return;
	CVornicEdge* edge = GetFirstLoop()->EdgeAt(static_cast<size_t>(index));
	if (edge == nullptr || edge->NumberOfPoints() < 2)
		return;
	a = static_cast<int>(edge->VertexIndex(0));
	b = static_cast<int>(edge->VertexIndex(1));
}

int CVornicLineSet3D::GetVertexCount()
{
	return static_cast<int>(GetBasicLineGeometry()->VerticiesTable()->Size());
}

int CVornicLineSet3D::GetTrianglesCount()
{
	return 0;
}

int CVornicLineSet3D::GetLinesCount()
{
	return static_cast<int>(GetFirstLoop()->NumberOfEdges());
}

bool CVornicLineSet3D::TexelsExist()
{
	return false;
}

bool CVornicLineSet3D::NormalsExist()
{
	return false;
}

} // namespace Vornic
