/*
 * Holds the placement of scene nodes as a matrix and tracks which nodes use it. Users are kept as
 * IDs and turned back into nodes on demand, which lets the two affect listings go from the
 * transform through its nodes to objects and lights. The set of users and the reference count are
 * separate state: adding or removing a node leaves the count alone. Copies, inverses and
 * transposes are new stored entities, while multiplying, loading and setting change the transform
 * in place.
 */
#include "VornicTransform.h"

#include "Vornic3DObject.h"
#include "Vornic3DVertex.h"
#include "VornicArchiveBase.h"
#include "VornicDocumentsContainer.h"
#include "VornicLight.h"
#include "VornicSceneNode.h"

#include <cmath>

namespace Vornic
{

namespace
{

// The matrix equality (every element within 1e-9), written so that a NaN element differs: the
// matrix's own operator lets NaN pass its "> 1e-9" test and would call such data unchanged.
bool SameMatrix(const CVornicMatrix& a, const CVornicMatrix& b)
{
	// A difference of 5e-10 passes and one of 2e-9 does not. Two equal infinities also count as
	// different, because their difference is NaN, so data with such elements does not even equal
	// its own copy.
	for (int row = 0; row < 4; ++row)
		for (int column = 0; column < 4; ++column)
			if (!(std::fabs(a.M(row, column) - b.M(row, column)) <= 1e-9))
				return false;
	return true;
}

// The referencing nodes, and the entities of the mask that each of them references followed by
// the node itself when it is of the mask: the candidates of the two "affect" listings.
void ListAffected(const CVornicTransform& transform, unsigned int mask, std::vector<CVornicEntity*>& out)
{
	std::vector<CVornicSceneNode*> nodes;
	// Deleted nodes are included, and an entity reached through several nodes can be listed
	// several times; both callers drop the repeats.
	transform.ListSceneNodesReferencingThisTransform(nodes, false);
	for (CVornicSceneNode* node : nodes)
	{
		node->ListAllReferencedEntities(out, mask);
		if ((static_cast<unsigned int>(node->EntityType()) & mask) != 0)
			out.push_back(node);
	}
}

} // namespace

CVornicTransformData::CVornicTransformData(const CVornicMatrix& matrix, const CVornicMatrix& uniformization)
	: m_matrix(matrix)
	, m_uniformizationMatrix(uniformization)
{
}

CVornicTransformData::CVornicTransformData(const CVornicTransformData& other) = default;

CVornicTransformData& CVornicTransformData::operator=(const CVornicTransformData& other)
{
	if (this == &other)
		return *this;
	m_matrix = other.m_matrix;
	m_uniformizationMatrix = other.m_uniformizationMatrix;
	return *this;
}

bool CVornicTransformData::operator==(const CVornicTransformData& other) const
{
	return SameMatrix(m_matrix, other.m_matrix) && SameMatrix(m_uniformizationMatrix, other.m_uniformizationMatrix);
}

bool CVornicTransformData::operator!=(const CVornicTransformData& other) const
{
	return !(*this == other);
}

CVornicTransform::CVornicTransform() = default;
CVornicTransform::~CVornicTransform() = default;

CVornicTransform* CVornicTransform::Create(CVornicDocument* document)
{
	auto* transform = new CVornicTransform();
	transform->Store(document);
	return transform;
}

CVornicString CVornicTransform::EntityTypeName()
{
	return CVornicString(L"Transform");
}

CVornicTransform* CVornicTransform::CreateCopy(CVornicDocument* document) const
{
	// Settled here because Create would put the copy in the active document when given null.
	if (document == nullptr)
		document = CVornicDocumentsContainer::DocumentsContainer()->TheTempDocument();
	CVornicTransform* copy = Create(document);
	copy->CopySharedBaseFrom(this);
	copy->m_matrix = m_matrix;
	return copy;
}

CVornicTransform* CVornicTransform::Inverse() const
{
	// Only the matrix is carried over; names are not copied, and the uniformization matrix stays
	// the identity.
	CVornicTransform* result = Create(CVornicDocumentsContainer::DocumentsContainer()->TheTempDocument());
	result->m_matrix = m_matrix.Inverse();
	return result;
}

CVornicTransform* CVornicTransform::Transpose() const
{
	CVornicTransform* result = Create(CVornicDocumentsContainer::DocumentsContainer()->TheTempDocument());
	result->m_matrix = m_matrix.Transpose();
	return result;
}

void CVornicTransform::ResetToIdentity()
{
	m_matrix = CVornicMatrix();
	m_uniformizationMatrix = CVornicMatrix();
}

CVornicTransform* CVornicTransform::MultiplyBy(const CVornicTransform* other)
{
	// With column vectors the right factor acts first. If this shifts X by 1 and other scales by
	// 2, the point (1, 0, 0) goes to (3, 0, 0) here, but to (4, 0, 0) after MultiplyFromLeftBy.
	if (other != nullptr && !other->m_matrix.IsIdentity())
		m_matrix = m_matrix * other->m_matrix;
	return this;
}

CVornicTransform* CVornicTransform::MultiplyFromLeftBy(const CVornicTransform* other)
{
	if (other != nullptr && !other->m_matrix.IsIdentity())
		m_matrix = other->m_matrix * m_matrix;
	return this;
}

void CVornicTransform::Load(const double* values)
{
	// The array must hold sixteen values. Index 7 lands in row 1, column 3, the Y translation.
	for (int i = 0; i < 16; ++i)
		m_matrix.SetM(i / 4, i % 4, values[i]);
}

void CVornicTransform::LoadTranspose(const double* values)
{
	// Here index 13 lands in row 1, column 3, so the translation is taken from indices 12 to 14.
	for (int i = 0; i < 16; ++i)
		m_matrix.SetM(i % 4, i / 4, values[i]);
}

double CVornicTransform::M(int i) const
{
	// The index must be 0 to 15; 11, for example, gives row 2, column 3, the Z translation.
	return m_matrix.M(i / 4, i % 4);
}

double CVornicTransform::M(int row, int column) const
{
	return m_matrix.M(row, column);
}

void CVornicTransform::SetM(int i, double value)
{
	m_matrix.SetM(i / 4, i % 4, value);
}

void CVornicTransform::SetM(int row, int column, double value)
{
	m_matrix.SetM(row, column, value);
}

void CVornicTransform::Translation(double x, double y, double z)
{
	m_matrix = CVornicMatrix::CreateTranslation(x, y, z);
}

void CVornicTransform::Translation(CVornic3DVertex& v)
{
	Translation(v.X(), v.Y(), v.Z());
}

CVornicTransformData CVornicTransform::TransformData() const
{
	return CVornicTransformData(m_matrix, m_uniformizationMatrix);
}

void CVornicTransform::SetTransformData(CVornicTransformData data)
{
	m_matrix = data.m_matrix;
	m_uniformizationMatrix = data.m_uniformizationMatrix;
}

void CVornicTransform::AddReferencingNode(CVornicSceneNode* node)
{
	// A node without an ID of its own is ignored, so it needs one before it is added. Adding a
	// node twice keeps one entry, and a single removal then drops it.
	if (node != nullptr && !node->ID().IsDefault())
		m_nodes.insert(node->ID());
}

void CVornicTransform::RemoveReferencingNode(CVornicSceneNode* node)
{
	if (node != nullptr && !node->ID().IsDefault())
		m_nodes.erase(node->ID());
}

void CVornicTransform::InsertSceneNodeReference(const CVornicSceneNode* node)
{
	AddReferencingNode(const_cast<CVornicSceneNode*>(node));
}

void CVornicTransform::RemoveSceneNodeReference(const CVornicSceneNode* node)
{
	RemoveReferencingNode(const_cast<CVornicSceneNode*>(node));
}

void CVornicTransform::ListSceneNodesReferencingThisTransform(std::vector<CVornicSceneNode*>& out, bool skipDeleted) const
{
	for (const CVornicID& id : m_nodes)
	{
		if (id.IsDefault())
			continue;
		auto* node = dynamic_cast<CVornicSceneNode*>(id.Entity());
		if (node == nullptr || (skipDeleted && node->IsDeleted()))
			continue;
		out.push_back(node);
	}
}

void CVornicTransform::ListAll3DObjectsThisTransformAffect(std::vector<CVornic3DObject*>& out) const
{
	const unsigned int mask = eEntityType_OBJECT | eEntityType_CHAR3D | eEntityType_DECAL_OBJECT | eEntityType_BASIC_SHAPE_OBJECT |
		eEntityType_MORPH_CONTROLLER;
	std::vector<CVornicEntity*> candidates;
	ListAffected(*this, mask, candidates);
	// Repeats are dropped within this call only; what the list already held is not checked.
	std::set<CVornic3DObject*> seen;
	for (CVornicEntity* entity : candidates)
		if (auto* object = dynamic_cast<CVornic3DObject*>(entity); object != nullptr && seen.insert(object).second)
			out.push_back(object);
}

void CVornicTransform::ListAllLightSourcesThisTransformAffect(std::vector<CVornicLightSource*>& out) const
{
	std::vector<CVornicEntity*> candidates;
	ListAffected(*this, eEntityType_LIGHT_SOURCE, candidates);
	std::set<CVornicLightSource*> seen;
	for (CVornicEntity* entity : candidates)
		if (auto* light = dynamic_cast<CVornicLightSource*>(entity); light != nullptr && seen.insert(light).second)
			out.push_back(light);
}

// The entity part, the matrix, the uniformization matrix, the count and the IDs of the users
// (default IDs left out).
bool CVornicTransform::WriteIntoArchive(CVornicArchiveBase* archive)
{
	// The order of these fields is the record's layout and must match ReadFromArchive. A failure
	// stops at once and leaves the parts already written in the archive.
	if (!CVornicEntity::WriteIntoArchive(archive) || !m_matrix.WriteIntoArchive(archive) || !m_uniformizationMatrix.WriteIntoArchive(archive) ||
		!archive->WriteInt(static_cast<unsigned int>(m_referenceCount)))
		return false;
	// The reader needs the exact number of IDs that follow, so default ones are not counted: a set
	// of three with one default ID writes 2 and then two IDs.
	unsigned int count = 0;
	for (const CVornicID& id : m_nodes)
		if (!id.IsDefault())
			++count;
	if (!archive->WriteInt(count))
		return false;
	for (const CVornicID& id : m_nodes)
		if (!id.IsDefault() && !const_cast<CVornicID&>(id).WriteIntoArchive(archive))
			return false;
	return true;
}

bool CVornicTransform::ReadFromArchive(CVornicArchiveBase* archive)
{
	const unsigned int fileVersion = CVornicSceneNode::RecordFileVersion(archive);
	if (!CVornicEntity::ReadFromArchive(archive) || !m_matrix.ReadFromArchive(archive))
		return false;
	// Records below 10009 carry no such matrix; reading one here would consume the count and IDs
	// that follow. The member then keeps its present value.
	if (fileVersion >= 10009 && !m_uniformizationMatrix.ReadFromArchive(archive))
		return false;
	unsigned int count = 0;
	unsigned int n = 0;
	if (!archive->ReadInt(&count) || !archive->ReadInt(&n))
		return false;
	// The cast undoes the one made in writing, so a count of -1, stored as 4294967295, comes back
	// as -1.
	m_referenceCount = static_cast<int>(count);
	for (unsigned int i = 0; i < n; ++i)
	{
		CVornicID id;
		if (!id.ReadFromArchive(archive))
			return false;
		// Default IDs from records up to 10014 are dropped. One from a later record enters the
		// set, where the node listing and the writer pass over it.
		if (fileVersion <= 10014 && id.IsDefault())
			continue;
		m_nodes.insert(id);
	}
	return true;
}

} // namespace Vornic
