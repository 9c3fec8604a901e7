/*
 * Builds a mesh that lies like a sticker on the surfaces of other objects. A centre and four
 * corners, kept in the local frame, describe where it goes; preparation turns them into a
 * world-space frame with extents and a depth. Generation then copies the target triangles near
 * that rectangle into a new object, clips them, gives them planar texture coordinates and moves
 * the result into this object. It needs the prepared state, which can also arrive by copying. The
 * archive code branches on the file version, and its reader and writer must take the same
 * branches.
 */
#include "VornicDecalObject.h"

#include "Vornic3DObjectSplitter.h"
#include "Vornic3DPolygon.h"
#include "VornicArchiveBase.h"
#include "VornicBasicTable.h"
#include "VornicDocumentsContainer.h"
#include "VornicEventWatcher.h"
#include "VornicGeometry.h"
#include "VornicMatrix.h"
#include "VornicMesh.h"
#include "VornicPolygonsTable.h"
#include "VornicTablesCreator.h"
#include "VornicTextureCoordinatesTable.h"
#include "VornicTransform.h"
#include "VornicVerticiesNormalsTable.h"
#include "VornicVerticiesTable.h"

#include <algorithm>
#include <cmath>
#include <map>

namespace Vornic
{

namespace
{
// File versions that gate the record's older fields.
constexpr unsigned int kLastLegacyFields = 12508;
// Records from this version on carry the corner positions and normals. Those that are also within
// kLastLegacyFields have extra flags around them.
constexpr unsigned int kCorners = 10068;
constexpr unsigned int kDepthFactor = 10070;

// The vertex is taken by value, so the caller's point stays as it was.
CVornic3DVertex AsPoint(CVornic3DVertex p, const CVornicMatrix& m)
{
	p.ModifyByTransform(m);
	return p;
}

CVornic3DVertex AsDirection(CVornic3DVertex v, const CVornicMatrix& m)
{
	v.ModifyByTransformAsVector(m);
	return v;
}

// Which sides of the rectangle a target vertex lies beyond.
enum : unsigned int
{
	// Opposite sides exclude each other, so a vertex has at most two bits set: beyond plus U and
	// plus V gives 8 + 1 = 9.
	kBeyondVPlus = 1,
	kBeyondUMinus = 2,
	kBeyondVMinus = 4,
	kBeyondUPlus = 8,
};

// A target with the tables generation reads.
struct Target
{
	// The pointers are borrowed from the target's geometry. Regenerate fills them in a second pass
	// and gives up if a table is missing, so later steps use them without null checks.
	CVornic3DObject* object = nullptr;
	CVornicMatrix world;
	CVornicMatrix inverse;
	CVornicVerticiesTable* vertices = nullptr;
	CVornicVerticiesNormalsTable* normals = nullptr;
	CVornicPolygonsTable* polygons = nullptr;
};
} // namespace

CVornicDecalObject* CVornicDecalObject::Create(CVornicDocument* document)
{
	auto* decal = new CVornicDecalObject();
	decal->Store(document);
	return decal;
}

CVornicDecalObject::CVornicDecalObject() = default;
CVornicDecalObject::~CVornicDecalObject() = default;

// ---- Placement of the quadrilateral ----

void CVornicDecalObject::SetCorner(CVornic3DVertex position, CVornic3DVertex normal, unsigned int index, bool notify, bool inLocalFrame)
{
	// The index is unsigned, so this one test covers the whole range; a bad index is ignored
	// without notice.
	if (index > 3)
		return;
	// Corners are stored in the local frame, so world input goes through the inverse world matrix.
	// The position is transformed as a point and the normal as a vector.
	if (!inLocalFrame)
	{
		const CVornicMatrix inverse = LocalToWorldMatrix(true).Inverse();
		position.ModifyByTransform(inverse);
		normal.ModifyByTransformAsVector(inverse);
	}
	m_cornerPositions[index] = position;
	m_cornerNormals[index] = normal;
	if (notify)
		CVornicEventWatcher::getInstance()->UpdateNode(this);
}

void CVornicDecalObject::SetCenter(CVornic3DVertex position, CVornic3DVertex normal, bool notify, bool inLocalFrame)
{
	if (!inLocalFrame)
	{
		const CVornicMatrix inverse = LocalToWorldMatrix(true).Inverse();
		position.ModifyByTransform(inverse);
		normal.ModifyByTransformAsVector(inverse);
	}
	m_center = CVornicNormal(position, normal);
	if (notify)
		CVornicEventWatcher::getInstance()->UpdateNode(this);
}

CVornic3DVertex CVornicDecalObject::CornerPosition(int index, bool inWorld) const
{
	CVornic3DVertex p;
	// Index -1 stands for the centre. Any other index outside 0 to 3 gives a default vertex, which
	// is returned without a transform even when world space was asked for.
	if (index == -1)
		p = m_center.Point();
	else if (index >= 0 && index <= 3)
		p = m_cornerPositions[index];
	else
		return p;
	return inWorld ? AsPoint(p, LocalToWorldMatrix(true)) : p;
}

CVornic3DVertex CVornicDecalObject::CornerNormal(int index, bool inWorld) const
{
	CVornic3DVertex n;
	// Same index rule as in CornerPosition, with the result transformed as a direction.
	if (index == -1)
		n = m_center.Direction();
	else if (index >= 0 && index <= 3)
		n = m_cornerNormals[index];
	else
		return n;
	return inWorld ? AsDirection(n, LocalToWorldMatrix(true)) : n;
}

void CVornicDecalObject::SetGenerationPlane(CVornic3DVertex first, CVornic3DVertex second)
{
	m_firstPlaneVector = first;
	m_secondPlaneVector = second;
}

// ---- Targets ----

void CVornicDecalObject::SetObjectsForDecal(const std::vector<CVornic3DObject*>& objects)
{
	// The new list replaces the old one. IDs are kept instead of pointers, so a target that can no
	// longer be found is skipped at generation.
	m_objects.clear();
	for (CVornic3DObject* object : objects)
	{
		// The decal object itself is left out, or its own generated mesh would become a surface to
		// cover.
		if (object == nullptr || object == this || object->IsDeleted())
			continue;
		CVornicGeometry* geometry = object->Geometry();
		CVornicPolygonsTable* polygons = geometry != nullptr ? geometry->PolygonsTable() : nullptr;
		if (polygons == nullptr || polygons->Size() == 0)
			continue;
		m_objects.push_back(object->ID());
	}
}

std::vector<CVornic3DObject*> CVornicDecalObject::SelectedObjectsForDecalGeneration() const
{
	std::vector<CVornic3DObject*> out;
	// The deleted state is not tested here, whereas Regenerate skips deleted targets.
	for (const CVornicID& id : m_objects)
		if (auto* object = dynamic_cast<CVornic3DObject*>(id.Entity()))
			out.push_back(object);
	return out;
}

// ---- Preparation and generation ----

void CVornicDecalObject::PrepareForGeneration()
{
	// Everything below is in world space, so moving the object, its corners or its centre
	// afterwards has no effect on the frame until this runs again.
	const CVornicMatrix W = LocalToWorldMatrix(true);
	const CVornic3DVertex C = AsPoint(m_center.Point(), W);
	const CVornic3DVertex N = AsDirection(m_center.Direction(), W);
	CVornic3DVertex P[4];
	CVornic3DVertex Ni[4];
	for (int i = 0; i < 4; ++i)
	{
		P[i] = AsPoint(m_cornerPositions[i], W);
		Ni[i] = AsDirection(m_cornerNormals[i], W);
	}
	SetGenerationPlane(P[1] - P[2], P[1] - P[0]);

	// The projection direction is the mean of the centre normal and the four corner normals, hence
	// the factor 0.2 for five vectors.
	CVornic3DVertex D = (N + Ni[0] + Ni[1] + Ni[2] + Ni[3]) * 0.2;
	if (!D.IsNormalized())
		D.Normalize();
	// Here ^ is the cross product and * between vertices the dot product. With P[1] - P[2] = (0,
	// 2, 0) and D = (0, 0, 1), V comes out as (0, 1, 0), so V follows that edge and U lies across
	// it. The edge must have a length and must not run along D, or U has no direction.
	CVornic3DVertex U = (P[1] - P[2]) ^ D;
	U.Normalize();
	// D and U are perpendicular unit vectors, so V needs no normalizing.
	const CVornic3DVertex V = D ^ U;
	m_frame = CVornicNormal(C, D);
	m_uAxis = U;
	m_vAxis = V;

	// The largest rectangle centred on C that stays inside the corners.
	double minV = std::fabs((C - P[0]) * V);
	double minU = std::fabs((C - P[0]) * U);
	double maxD = std::fabs((C - P[0]) * D);
	for (int i = 1; i < 4; ++i)
	{
		// The smallest distance counts for the sides and the largest for the depth: the rectangle
		// must stay within the nearest corner, while the depth must reach the farthest one.
		minV = std::min(minV, std::fabs((C - P[i]) * V));
		minU = std::min(minU, std::fabs((C - P[i]) * U));
		maxD = std::max(maxD, std::fabs((C - P[i]) * D));
	}
	// The minimum is half a side. Corner distances of 3, 4, 3 and 5 along U give an extent of 6.
	m_vExtent = 2.0 * minV;
	m_uExtent = 2.0 * minU;
	// A flat quadrilateral has no depth of its own; the lower bound keeps the value above zero
	// before the factor is applied.
	m_depth = std::max(1e-9, maxD) * m_depthFactor;
	m_prepared = true;
}

void CVornicDecalObject::Regenerate()
{
	// This return and the ones for missing targets or tables come before anything is created or
	// deleted, so the previous mesh survives them.
	if (!m_prepared)
		return;

	// 1. The rectangle, fitted to the image's aspect ratio when it has one.
	const double s = m_scale;
	const double a = m_imageAspectRatio;
	// The image ratio is U over V. With both extents 6, scale 1 and ratio 4/3, sizeU would be 8;
	// it is cut to 6 and sizeV drops to 6 / (4/3) = 4.5.
	double sizeV = s * m_vExtent;
	double sizeU = 0.0;
	if (a > 0.0)
	{
		sizeU = sizeV * a;
		if (sizeU > s * m_uExtent)
		{
			sizeU = s * m_uExtent;
			sizeV = s * m_uExtent / a;
		}
	}
	else
		sizeU = s * m_uExtent;

	// 2-3. Live targets, each with the tables generation reads; one without them stops here.
	std::vector<Target> targets;
	for (const CVornicID& id : m_objects)
	{
		auto* object = dynamic_cast<CVornic3DObject*>(id.Entity());
		if (object == nullptr || object->IsDeleted())
			continue;
		Target target;
		target.object = object;
		targets.push_back(target);
	}
	if (targets.empty())
		return;
	for (Target& target : targets)
	{
		target.world = target.object->LocalToWorldMatrix(true);
		target.inverse = target.world.Inverse();
		CVornicGeometry* geometry = target.object->Geometry();
		if (geometry == nullptr)
			return;
		target.polygons = geometry->PolygonsTable();
		target.vertices = geometry->VerticiesTable();
		target.normals = geometry->VerticiesNormalsTable();
		if (target.polygons == nullptr || target.vertices == nullptr || target.normals == nullptr)
			return;
	}

	// 4. Midpoints of the rectangle's edges.
	const CVornic3DVertex C = m_frame.Point();
	const CVornic3DVertex D = m_frame.Direction();
	const CVornic3DVertex U = m_uAxis;
	const CVornic3DVertex V = m_vAxis;
	// The midpoints serve twice: they give the half sizes in each target's frame and later the
	// points of the clipping planes.
	const CVornic3DVertex EUp = C + U * (sizeU / 2);
	const CVornic3DVertex EUm = C - U * (sizeU / 2);
	const CVornic3DVertex EVp = C + V * (sizeV / 2);
	const CVornic3DVertex EVm = C - V * (sizeV / 2);

	// 5-6. Per target, the triangles not wholly beyond one side of the rectangle.
	std::vector<std::vector<unsigned int>> selected(targets.size());
	for (size_t t = 0; t < targets.size(); ++t)
	{
		const Target& target = targets[t];
		// The rectangle is brought into the target's frame once, which spares transforming each
		// vertex to the world.
		const CVornicMatrix& inv = target.inverse;
		const CVornic3DVertex Ct = AsPoint(C, inv);
		const CVornic3DVertex Ut = AsDirection(U, inv);
		const CVornic3DVertex Vt = AsDirection(V, inv);
		// Ut is not normalized, so the half size is measured with the same Ut as the vertices. For
		// a target scaled by 2 and sizeU 6, the local width is 3, Ut has length 0.5 and hU is
		// 0.75; a vertex 3 away in the world also gives 1.5 * 0.5 = 0.75.
		const double hU = std::fabs((AsPoint(EUp, inv) - AsPoint(EUm, inv)) * Ut) / 2;
		const double hV = std::fabs((AsPoint(EVp, inv) - AsPoint(EVm, inv)) * Vt) / 2;
		const unsigned long count = target.vertices->Size();
		std::vector<unsigned int> codes(count, 0);
		for (unsigned long i = 0; i < count; ++i)
		{
			const CVornic3DVertex* p = target.vertices->At(i);
			if (p == nullptr)
				continue;
			const CVornic3DVertex q = *p - Ct;
			const double u = q * Ut;
			const double v = q * Vt;
			unsigned int code = 0;
			if (u > hU)
				code |= kBeyondUPlus;
			else if (u < -hU)
				code |= kBeyondUMinus;
			if (v > hV)
				code |= kBeyondVPlus;
			else if (v < -hV)
				code |= kBeyondVMinus;
			codes[i] = code;
		}
		for (unsigned int k = 0; k < target.polygons->Size(); ++k)
		{
			CVornic3DPolygon* polygon = target.polygons->At(k);
			// Polygons are taken as triangles; fewer corners or corners off the table are skipped.
			if (polygon == nullptr || polygon->NumberOfCorners() < 3)
				continue;
			// Starts with all bits set, so that the AND over three corners leaves just the sides
			// that all of them lie beyond.
			unsigned int all = ~0u;
			bool inTable = true;
			for (unsigned int c = 0; c < 3; ++c)
			{
				const unsigned int index = polygon->VertexIndex(c);
				if (index >= count)
				{
					inTable = false;
					break;
				}
				all &= codes[index];
			}
			// Codes 8, 9 and 8 leave 8, so the triangle is dropped; 8, 1 and 0 leave 0 and it
			// stays. A triangle passing outside a rectangle corner can stay too, and the clipping
			// removes it. Depth plays no part in this choice.
			if (inTable && all == 0)
				selected[t].push_back(k);
		}
	}

	// 7. A new object with fresh tables in the decal object's document.
	CVornicDocument* document = Document();
	CVornic3DObject* generated = CVornic3DObject::Create(document);
	CVornicGeometry* geometry = CVornicGeometry::Create(document);
	CVornicVerticiesTable* vertices = CVornicVerticiesTable::Create(document, true);
	CVornicVerticiesNormalsTable* normals = CVornicVerticiesNormalsTable::Create(document, true);
	CVornicTextureCoordinatesTable* texture = CVornicTextureCoordinatesTable::Create(document, true);
	CVornicPolygonsTable* polygons = CVornicPolygonsTable::Create(document);
	geometry->SetVerticiesTable(vertices);
	geometry->SetVerticiesNormalsTable(normals);
	geometry->SetPolygonsTable(polygons);
	generated->SetGeometry(geometry);
	generated->SetTextureCoordinatesTable(texture);
	polygons->Reset();
	CVornicTablesCreator* creator = CVornicTablesCreator::getInstance();
	// Each table gets storage of its own before the first vertex is pushed.
	CVornicBasicVerticesTable* vertexStorage = creator->CreateBasicVerticiesTable();
	CVornicBasicVerticesTable* normalStorage = creator->CreateBasicVerticiesTable();
	CVornicBasicTextureCoordinatesTable* textureStorage = creator->CreateBasicTextureCoordinatesTable();
	vertices->ReplaceBasicTable(vertexStorage);
	normals->ReplaceBasicTable(normalStorage);
	texture->ReplaceBasicTable(textureStorage);

	// 8. The selected triangles in world space; shared vertices of one target are stored once.
	// The inverse transpose keeps every normal on the front of its surface, mirror or not; the
	// triangles of a mirrored target take their corners the other way round, so that the decal
	// faces out of the surface as its normals do.
	for (size_t t = 0; t < targets.size(); ++t)
	{
		const Target& target = targets[t];
		const CVornicMatrix G = target.inverse.Transpose();
		const bool mirrored = G.HasMirror();
		// Old vertex index to new one. The map starts empty for each target, because the same
		// index in two targets means two different vertices.
		std::map<unsigned int, unsigned int> renumbered;
		for (unsigned int k : selected[t])
		{
			CVornic3DPolygon* source = target.polygons->At(k);
			CVornic3DPolygon* polygon = polygons->AddPolygon();
			for (unsigned int c = 0; c < 3; ++c)
			{
				// For a mirrored target, corners 5, 7, 9 are added as 9, 7, 5.
				const unsigned int index = source->VertexIndex(mirrored ? 2 - c : c);
				auto found = renumbered.find(index);
				if (found == renumbered.end())
				{
					const CVornic3DVertex p = AsPoint(*target.vertices->At(index), target.world);
					const CVornic3DVertex* n = target.normals->At(index);
					// A missing normal still gets an entry, because vertices and normals are
					// pushed in pairs and must share their index.
					CVornic3DVertex normal = n != nullptr ? AsPoint(*n, G) : CVornic3DVertex();
					normal.Normalize();
					const unsigned long added = vertices->PushBack(p.X(), p.Y(), p.Z());
					normals->PushBack(normal.X(), normal.Y(), normal.Z());
					found = renumbered.emplace(index, static_cast<unsigned int>(added)).first;
				}
				polygon->AddCorner(static_cast<int>(found->second));
			}
		}
	}

	// 9. Trimmed to the rectangle's sides and to the depth behind the centre.
	CVornic3DObject* part = generated;
	// Each cut removes what lies beyond the plane in the direction of its normal. The result may
	// be another object, so each call has to work on what the one before returned. The depth limit
	// acts behind the centre only; nothing is cut in front of it.
	part = CVornic3DObjectSplitter::Clip3DObject(EUp, U, part);
	part = CVornic3DObjectSplitter::Clip3DObject(EUm, U * -1.0, part);
	part = CVornic3DObjectSplitter::Clip3DObject(EVp, V, part);
	part = CVornic3DObjectSplitter::Clip3DObject(EVm, V * -1.0, part);
	part = CVornic3DObjectSplitter::Clip3DObject(C - D * m_depth, D * -1.0, part);

	// 10. Planar coordinates over the rectangle; the clipped part shares these tables.
	geometry->CreateTextureCoordinatesPlane(texture, nullptr, sizeU, sizeV, C, D, U);

	// 11. The previous data goes.
	if (CVornicTextureCoordinatesTable* oldTexture = TextureCoordinatesTable())
		oldTexture->MarkAsDeleted(true);
	// The old mesh goes only now that its replacement is built. The geometry is marked without
	// traversal, so its tables are marked one by one.
	if (CVornicGeometry* oldGeometry = Geometry())
	{
		oldGeometry->MarkAsDeletedNoTraversal(true);
		if (CVornicVerticiesTable* table = oldGeometry->VerticiesTable())
			table->MarkAsDeleted(true);
		if (CVornicVerticiesNormalsTable* table = oldGeometry->VerticiesNormalsTable())
			table->MarkAsDeleted(true);
		if (CVornicPolygonsTable* table = oldGeometry->PolygonsTable())
			table->MarkAsDeleted(true);
	}

	// 12. The decal object takes the clipped part's data. The part is marked deleted first, since
	// that cascades to its geometry, which taking it marks live again.
	CVornicGeometry* kept = part->Geometry();
	// Both pointers are fetched before the part is marked deleted, as they are all that is carried
	// over from it.
	CVornicTextureCoordinatesTable* keptTexture = part->TextureCoordinatesTable();
	// Vertices were shared only within one target, so equal ones from different targets can be
	// merged here. The texture coordinates are passed along because they belong to the same
	// vertices.
	if (kept != nullptr)
		CVornicMesh::CombineIdenticalVerticesInPlace(kept->VerticiesTable(), kept->VerticiesNormalsTable(), kept->PolygonsTable(), keptTexture, false, nullptr);
	part->MarkAsDeleted(true);
	SetGeometry(kept);
	SetTextureCoordinatesTable(keptTexture);
	if (kept != nullptr)
	{
		kept->MarkAsDeleted(false);
		// The geometry's tables are marked live explicitly, with the null test covering a table
		// that is not there.
		for (CVornicEntity* table : std::initializer_list<CVornicEntity*>{kept->VerticiesTable(), kept->VerticiesNormalsTable(), kept->PolygonsTable()})
			if (table != nullptr)
				table->MarkAsDeleted(false);
	}
	if (keptTexture != nullptr)
		keptTexture->MarkAsDeleted(false);

	// 13-14. Lifted off the surfaces along D; the world matrix becomes that pure translation.
	const CVornic3DVertex O = D * (std::min(sizeU, sizeV) * 0.005);
	// The lift O is half a percent of the shorter side: 6 by 4.5 gives 0.0225. Without it the
	// decal would coincide with the surfaces it was copied from, and the two would flicker when
	// drawn.
	CVornicTransform* transform = LocalTransform();
	if (transform == nullptr)
	{
		transform = CVornicTransform::Create(document);
		SetLocalTransform(transform);
		transform = LocalTransform();
	}
	// Read before LoadMatrix replaces it. Corners and centre are relative to this matrix, so it
	// has to be worked into them first or the placement would be lost with it.
	const CVornicMatrix T = transform->Matrix();
	for (int i = 0; i < 4; ++i)
	{
		m_cornerPositions[i].ModifyByTransform(T);
		m_cornerNormals[i].ModifyByTransformAsVector(T);
	}
	m_center.ModifyByTransform(T);
	transform->LoadMatrix(LocalToWorldMatrix(false).Inverse() * CVornicMatrix::CreateTranslation(O.X(), O.Y(), O.Z()));
}

void CVornicDecalObject::Generate()
{
	// The order matters, since Regenerate reads the frame and extents set here. A change of scale
	// or image ratio alone needs just Regenerate; a change of corners, centre or depth factor
	// needs both.
	PrepareForGeneration();
	Regenerate();
}

// ---- Copies ----

CVornicDecalObject* CVornicDecalObject::CreateDirectCopy(CVornicDocument* document, bool) const
{
	// The unnamed flag has no influence; the content comes from SynchronizeWith.
	CVornicDecalObject* copy = Create(document);
	copy->SynchronizeWith(this);
	return copy;
}

void CVornicDecalObject::SynchronizeWith(const CVornic3DObject* source)
{
	// The base data is taken over from any 3D object; the rest needs a decal object as source.
	CVornic3DObject::SynchronizeWith(source);
	auto* other = dynamic_cast<const CVornicDecalObject*>(source);
	if (other == nullptr)
		return;
	m_center = other->m_center;
	m_secondPlaneVector = other->m_secondPlaneVector;
	m_firstPlaneVector = other->m_firstPlaneVector;
	m_imageAspectRatio = other->m_imageAspectRatio;
	if (other != this)
		m_objects = other->m_objects;
	m_scale = other->m_scale;
	// The flag travels with the frame, axes, extents and depth copied below, so the copy can be
	// regenerated without preparing it again.
	m_prepared = other->m_prepared;
	for (int i = 0; i < 4; ++i)
	{
		m_cornerPositions[i] = other->m_cornerPositions[i];
		m_cornerNormals[i] = other->m_cornerNormals[i];
	}
	SetCenter(other->m_center.Point(), other->m_center.Direction(), false, true);
	m_frame = other->m_frame;
	m_uAxis = other->m_uAxis;
	m_vAxis = other->m_vAxis;
	m_vExtent = other->m_vExtent;
	m_uExtent = other->m_uExtent;
	m_depth = other->m_depth;
}

void* CVornicDecalObject::DataMemberSearch(int index, enumDataMemberType& type, CVornicString& name, bool)
{
	// There is one member, named "Edit", which is the object itself; members of the base class are
	// not passed on.
	if (index == kCountQuery)
	{
		SetMemberCountField(1);
		return nullptr;
	}
	if (index != 0)
		return nullptr;
	type = eDataMemberType_Owner;
	name = CVornicString(L"Edit");
	return this;
}

// ---- Archive record ----

bool CVornicDecalObject::WriteIntoArchive(CVornicArchiveBase* archive)
{
	if (!CVornic3DObject::WriteIntoArchive(archive) || !m_center.ArchiveReadWrite(*archive) || !m_secondPlaneVector.WriteIntoArchive(archive) ||
		!m_firstPlaneVector.WriteIntoArchive(archive))
		return false;
	if (!archive->WriteDouble(m_vExtent) || !archive->WriteDouble(m_uExtent) || !archive->WriteDouble(m_depth) ||
		!archive->WriteDouble(m_imageAspectRatio))
		return false;
	// IDs with index 0 are filtered out first, so that the count written matches the IDs that
	// follow it.
	std::vector<CVornicID> ids;
	for (const CVornicID& id : m_objects)
		if (id.Index() != 0)
			ids.push_back(id);
	if (!archive->WriteInt(static_cast<unsigned int>(ids.size())))
		return false;
	for (CVornicID& id : ids)
		if (!id.WriteIntoArchive(archive))
			return false;
	// Older file versions carry fields this library no longer uses; they are written as zero.
	const unsigned int version = archive->Version();
	// Version 10069, for example, gets the zero double, scale, prepared flag, one false, corners,
	// normals and four false flags, but no depth factor. Version 12509 gets scale, prepared flag,
	// corners, normals and depth factor.
	const bool legacy = version <= kLastLegacyFields;
	if (legacy && !archive->WriteDouble(0.0))
		return false;
	if (!archive->WriteDouble(m_scale) || !archive->WriteBool(m_prepared))
		return false;
	if (legacy && version >= kCorners && !archive->WriteBool(false))
		return false;
	if (version >= kCorners)
	{
		for (CVornic3DVertex& p : m_cornerPositions)
			if (!p.WriteIntoArchive(archive))
				return false;
		for (CVornic3DVertex& n : m_cornerNormals)
			if (!n.WriteIntoArchive(archive))
				return false;
		if (legacy)
			for (int i = 0; i < 4; ++i)
				if (!archive->WriteBool(false))
					return false;
	}
	return version < kDepthFactor || archive->WriteDouble(m_depthFactor);
}

bool CVornicDecalObject::ReadFromArchive(CVornicArchiveBase* archive)
{
	if (!CVornic3DObject::ReadFromArchive(archive) || !m_center.ArchiveReadWrite(*archive) || !m_secondPlaneVector.ReadFromArchive(archive) ||
		!m_firstPlaneVector.ReadFromArchive(archive))
		return false;
	if (!archive->ReadDouble(&m_vExtent) || !archive->ReadDouble(&m_uExtent) || !archive->ReadDouble(&m_depth) ||
		!archive->ReadDouble(&m_imageAspectRatio))
		return false;
	unsigned int count = 0;
	// As in the decal's reader, a count above the remaining bytes fails before the loop.
	if (!archive->ReadInt(&count) || count > archive->RemainingBytes())
		return false;
	for (unsigned int i = 0; i < count; ++i)
	{
		CVornicID id;
		if (!id.ReadFromArchive(archive))
			return false;
		// Restored targets have their deleted mark cleared.
		id.MarkAsDeleted(false, false);
		m_objects.push_back(id);
	}
	// This has to be the version the writer branched on; with another one, each later field would
	// be read from the wrong place.
	const unsigned int version = RecordFileVersion(archive);
	const bool legacy = version <= kLastLegacyFields;
	// The dropped fields are read into these and forgotten, just to move past them.
	double droppedDouble = 0.0;
	bool droppedFlag = false;
	if (legacy && !archive->ReadDouble(&droppedDouble))
		return false;
	if (!archive->ReadDouble(&m_scale) || !archive->ReadBool(&m_prepared))
		return false;
	if (legacy && version >= kCorners && !archive->ReadBool(&droppedFlag))
		return false;
	if (version >= kCorners)
	{
		for (CVornic3DVertex& p : m_cornerPositions)
			if (!p.ReadFromArchive(archive))
				return false;
		for (CVornic3DVertex& n : m_cornerNormals)
			if (!n.ReadFromArchive(archive))
				return false;
		if (legacy)
			for (int i = 0; i < 4; ++i)
				if (!archive->ReadBool(&droppedFlag))
					return false;
	}
	// Older records hold no factor, so m_depthFactor keeps the value it had.
	if (version >= kDepthFactor && !archive->ReadDouble(&m_depthFactor))
		return false;
	// The stored centre is already local, so no matrix is applied, and no watcher is told during
	// loading.
	SetCenter(m_center.Point(), m_center.Direction(), false, true);
	return true;
}

} // namespace Vornic
