// Merging, breaking and the normal-orientation check of 3D objects.

#include "Vornic3DObject.h"
#include "VornicGeometry.h"
#include "VornicMaterial.h"
#include "VornicPolygonsTable.h"
#include "VornicTextureCoordinatesTable.h"
#include "VornicTransform.h"
#include "VornicVerticiesNormalsTable.h"
#include "VornicVerticiesTable.h"

namespace Vornic
{

// The winding of the first triangle whose face normal is not zero, against the running sum of
// the world-space vertex normals of the triangles up to it.
bool CVornic3DObject::DoesObjectNeedToFlipNormals()
{
	CVornicGeometry* geometry = Geometry();
	if (geometry == nullptr)
		return false;
	CVornicVerticiesTable* vertices = geometry->VerticiesTable();
	CVornicVerticiesNormalsTable* normals = geometry->VerticiesNormalsTable();
	CVornicPolygonsTable* polygons = geometry->PolygonsTable();
	if (vertices == nullptr || vertices->Size() == 0 || normals == nullptr || normals->Size() == 0 || polygons == nullptr ||
		polygons->Size() == 0)
		return false;
	const CVornicMatrix world = LocalToWorldMatrix(true);
	const CVornicMatrix normalMatrix = world.Inverse().Transpose();
	CVornic3DVertex sum;
	for (unsigned int i = 0; i < polygons->Size(); ++i)
	{
		const CVornic3DPolygon* p = polygons->At(i);
		CVornic3DVertex corners[3];
		for (unsigned int c = 0; c < 3; ++c)
		{
			corners[c] = *vertices->At(p->VertexIndex(c)) * world;
			CVornic3DVertex n = *normals->At(p->VertexIndex(c));
			n.ModifyByTransformAsVector(normalMatrix);
			sum += n;
		}
		const CVornic3DVertex face = (corners[1] - corners[0]) ^ (corners[2] - corners[0]);
		if (face.Length2() < 1e-18)
			continue;
		const double d = face * sum;
		if (d != 0.0)
			return d < 0.0;
	}
	return false;
}

CVornic3DObject* CVornic3DObject::Merge3DObjects(std::vector<CVornic3DObject*> objects)
{
	if (objects.empty())
		return nullptr;
	CVornic3DObject* merged = Create(nullptr);
	merged->SetMaterial(objects.front()->Material());
	CVornicGeometry* geometry = CVornicGeometry::Create(nullptr);
	CVornicVerticiesTable* vertices = CVornicVerticiesTable::Create(nullptr, true);
	CVornicVerticiesNormalsTable* normals = CVornicVerticiesNormalsTable::Create(nullptr, true);
	CVornicPolygonsTable* polygons = CVornicPolygonsTable::Create(nullptr);
	geometry->SetVerticiesTable(vertices);
	geometry->SetVerticiesNormalsTable(normals);
	geometry->SetPolygonsTable(polygons);
	merged->SetGeometry(geometry);
	bool textured = false;
	for (CVornic3DObject* object : objects)
		if (object->TextureCoordinatesTable() != nullptr && object->TextureCoordinatesTable()->Size() > 0)
			textured = true;
	CVornicTextureCoordinatesTable* texture = nullptr;
	CVornicTextureCoordinatesTable* baking = nullptr;
	unsigned long offset = 0;
	for (CVornic3DObject* object : objects)
	{
		object->MarkAsDeleted(true);
		CVornicTransform* local = object->LocalTransform();
		CVornicGeometry* source = object->Geometry();
		if (source == nullptr || source->VerticiesTable() == nullptr || source->PolygonsTable() == nullptr)
			continue;
		CVornicVerticiesTable* sv = source->VerticiesTable();
		const unsigned long count = sv->Size();
		for (unsigned long i = 0; i < count; ++i)
		{
			CVornic3DVertex v = *sv->At(i);
			v.ModifyByTransform(local);
			vertices->PushBack(v.X(), v.Y(), v.Z());
		}
		CVornicPolygonsTable* sp = source->PolygonsTable();
		for (unsigned int k = 0; k < sp->Size(); ++k)
		{
			const CVornic3DPolygon* p = sp->At(k);
			CVornic3DPolygon* added = polygons->AddPolygon();
			for (unsigned int c = 0; c < p->NumberOfCorners(); ++c)
				added->AddCorner(static_cast<int>(p->VertexIndex(c) + offset));
		}
		CVornicVerticiesNormalsTable* sn = source->VerticiesNormalsTable();
		if (sn != nullptr && sn->Size() > 0)
		{
			const CVornicMatrix m = local != nullptr ? local->Matrix().Inverse().Transpose() : CVornicMatrix();
			for (unsigned long i = 0; i < sn->Size(); ++i)
			{
				CVornic3DVertex n = *sn->At(i);
				n.ModifyByTransform(m);
				normals->PushBack(n.X(), n.Y(), n.Z());
			}
		}
		else
			for (unsigned long i = 0; i < count; ++i)
				normals->PushBack(0, 0, 1);
		if (textured)
		{
			if (texture == nullptr)
			{
				texture = CVornicTextureCoordinatesTable::Create(nullptr, true);
				merged->SetTextureCoordinatesTable(texture);
			}
			if (CVornicTextureCoordinatesTable* st = object->TextureCoordinatesTable())
				for (unsigned long i = 0; i < st->Size(); ++i)
					texture->PushBack(st->At(i)->U(), st->At(i)->V());
			else
				for (unsigned long i = 0; i < count; ++i)
					texture->PushBack(0, 0);
		}
		if (CVornicTextureCoordinatesTable* sb = object->BakingTextureCoordinatesTable())
		{
			if (baking == nullptr)
			{
				baking = CVornicTextureCoordinatesTable::Create(nullptr, true);
				merged->SetBakingTextureCoordinatesTable(baking);
			}
			for (unsigned long i = 0; i < sb->Size(); ++i)
				baking->PushBack(sb->At(i)->U(), sb->At(i)->V());
		}
		offset += count;
	}
	return merged;
}

bool CVornic3DObject::Break(std::vector<CVornic3DObject*>& pieces, int mode, int maxPerGroup, double angleDeg, CVornicDocument* document)
{
	CVornicGeometry* geometry = Geometry();
	if (geometry == nullptr)
		return false;
	std::vector<CVornicGeometry*> parts;
	if (!geometry->Break(parts, mode, maxPerGroup, angleDeg, document))
		return false;
	CVornicDocument* target = document != nullptr ? document : Document();
	for (CVornicGeometry* part : parts)
	{
		CVornic3DObject* piece = Create(target);
		piece->SetGeometry(part);
		piece->SetMaterial(Material());
		piece->SetTextureCoordinatesTable(TextureCoordinatesTable());
		piece->SetBakingTextureCoordinatesTable(BakingTextureCoordinatesTable());
		if (m_lightBake.get() != nullptr)
			piece->SetLightBakeData(new CVornicLightBakeData(*m_lightBake.get()));
		if (IsHidden())
			piece->Hide();
		else
			piece->UnHide();
		pieces.push_back(piece);
	}
	return true;
}

} // namespace Vornic
