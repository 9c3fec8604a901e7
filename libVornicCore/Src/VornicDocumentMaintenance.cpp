// Document upkeep after import and before writing: normals, the length unit, texture
// placement, unused materials, deletion of the whole scene, referenced entities and loading
// into a tables collection.
#include "VornicDocument.h"

#include "Vornic3DObject.h"
#include "VornicBasicCamera.h"
#include "VornicBasicGeneralMaterial.h"
#include "VornicCamera.h"
#include "VornicDocumentInstance.h"
#include "VornicGeometry.h"
#include "VornicMaterial.h"
#include "VornicMaterialFixVisitor.h"
#include "VornicWalkBounds.h"
#include "VornicTablesCollection.h"
#include "VornicTablesCollector.h"
#include "VornicTexture.h"
#include "VornicTextureCoordinatesTable.h"
#include "VornicTransform.h"
#include "VornicTransformNode.h"

#include <algorithm>
#include <cmath>

namespace Vornic
{

namespace
{

// Texture angles closer to 0 than this, and scales closer to 1, count as unchanged.
constexpr double kAttributeTolerance = 1e-9;

} // namespace

void CVornicDocument::GenerateNormals(bool regenerate)
{
	std::set<CVornicDocument*> done{this};
	GenerateNormals(regenerate, done);
}

// Documents placed more than once are handled once per top-level call (done). The document the
// call began on is in done from the start, so one that is placed back inside its own scene does
// not generate its normals a second time.
void CVornicDocument::GenerateNormals(bool regenerate, std::set<CVornicDocument*>& done)
{
	CVornicPlacementScope scope(this);
	if (!scope)
		return;
	const unsigned int geometries = TableSize(eEntityType_GEOMETRY);
	for (unsigned int i = 1; i < geometries; ++i)
		if (CVornicGeometry* geometry = Geometries(i))
			geometry->GenerateNormals(regenerate, false, 1.5707963267948966, nullptr);
	const unsigned int instances = TableSize(eEntityType_DOCUMENT_INSTANCE);
	for (unsigned int i = 1; i < instances; ++i)
	{
		CVornicDocumentInstance* instance = DocumentsInstances(i);
		CVornicDocument* placed = instance != nullptr ? instance->DefinitionDocument() : nullptr;
		// Entered into done before the descent, so a document that is also placed further down is
		// not handled again there.
		if (placed != nullptr && done.insert(placed).second)
			placed->GenerateNormals(regenerate, done);
	}
}

std::vector<CVornicVerticiesNormalsTable*> CVornicDocument::GuaranteeCorrectNormals()
{
	std::vector<CVornicSceneNode*> roots;
	ListRootSceneNodes(roots);
	return CVornic3DObject::GuaranteeCorrectNormals(roots);
}

enumLengthUnit CVornicDocument::OriginalLengthUnit() const { return m_unit.GetLengthUnit(); }

void CVornicDocument::SetOriginalLengthUnit(enumLengthUnit unit) { m_unit.SetLengthUnit(unit); }

// Scales the scene to the default unit once, through a transform at the top of the tree, and
// adjusts the camera values that a node transform does not hold. The applied flag turns further
// calls into no-ops; without it each call would scale the scene again.
void CVornicDocument::ApplyUnitToDocument()
{
	if (m_unit.AllUnitsApplied())
		return;
	const CVornicMatrix scale = m_unit.ToDefaultUnit();
	if (scale.IsIdentity())
	{
		m_unit.SetLengthUnitScaleApplied(true);
		return;
	}
	std::vector<CVornicSceneNode*> roots;
	ListRootSceneNodes(roots);
	// Null roots go first, so that the size test below counts real nodes and the loop may
	// dereference each of them.
	roots.erase(std::remove(roots.begin(), roots.end(), nullptr), roots.end());
	if (roots.empty())
		return; // a later call, once the scene has nodes, still scales it

	// A lone root that is already a transform node takes the scale itself; otherwise a new node is
	// put above all roots.
	CVornicSceneNode* unitNode = roots.size() == 1 ? dynamic_cast<CVornicTransformNode*>(roots[0]) : nullptr;
	if (unitNode == nullptr)
	{
		// The roots were listed before this node existed, so it cannot end up as its own child.
		unitNode = CVornicTransformNode::Create(this);
		bool anyVisible = false;
		for (CVornicSceneNode* root : roots)
		{
			// Read before the root is moved. The new node is shown in the object tree if at least
			// one of the roots was.
			anyVisible = anyVisible || root->IsVisibleInObjectTree();
			root->SetParent(unitNode);
		}
		unitNode->SetVisibilityInObjectTree(anyVisible, false);
	}
	CVornicTransform* transform = unitNode->LocalTransform();
	if (transform == nullptr)
	{
		transform = CVornicTransform::Create(this);
		unitNode->SetLocalTransform(transform);
	}
	// The scale goes on the left, outside the existing matrix, so that translations grow too: with
	// a scale of 10, a shift of 3 becomes 30.
	transform->LoadMatrix(scale * transform->Matrix());

	const double factor = CVornicUnit::ToDefaultLenght(m_unit.GetLengthUnit());
	std::vector<CVornicCamera*> cameras;
	ListAllReferencedCams(cameras, true);
	for (CVornicCamera* camera : cameras)
	{
		if (camera == nullptr)
			continue;
		// Cameras inside groups are kept: they move with the scaled tree like any other node.
		CVornicBasicCamera basic = camera->ComputeBasicCamera();
		// Lengths kept in the camera are scaled by hand. With a factor of 10, a target distance of
		// 2 becomes 20 and a window edge at -1 moves to -10.
		basic.SetDistanceToTarget(basic.DistanceFromTarget() * factor);
		CVornicProjectionMatrix& projection = basic.ProjectionReference();
		const CVornicRect window = projection.ParallelCameraWindow();
		projection.SetParallelCameraWindow(CVornicRect(window.Top() * factor, window.Left() * factor, window.Bottom() * factor, window.Right() * factor));
		// The changes so far were made to a local value; this puts them into the camera.
		camera->LoadBasicCamera(basic, true);
	}
	m_unit.SetLengthUnitScaleApplied(true);
}

// Moves the scale and rotation of the color texture into the object's texture coordinates. The
// material is left as it is; ResetTexturesAttributes clears its attributes later.
void CVornicDocument::UseTextureAttributesIn(CVornic3DObject* object, CVornicBasicGeneralMaterial* material)
{
	if (object == nullptr || material == nullptr)
		return;
	const CVornicTexture& texture = material->Texture(eTextureType_COLOR, false);
	if (texture.IsEmpty())
		return;
	CVornicTextureCoordinatesTable* table = object->TextureCoordinatesTable();
	if (table == nullptr)
		return;
	const double angle = texture.Angle();
	const double u = texture.UScale();
	const double v = texture.VScale();
	if (std::abs(angle) < kAttributeTolerance && std::abs(u - 1) < kAttributeTolerance && std::abs(v - 1) < kAttributeTolerance)
		return;
	if (table->ReferenceCount() != 1)
	{
		// Other objects keep the coordinates they had.
		table = table->CreateCopy(table->Document());
		object->SetTextureCoordinatesTable(table);
	}
	// Scale comes before rotation, and swapping them changes the result when u and v differ. With
	// u 2, v 1 and angle 0 the table is scaled and not rotated.
	table->Scale(u, v);
	if (std::abs(angle) > kAttributeTolerance)
		table->Rotate(angle);
}

void CVornicDocument::UseTexturesAttributes()
{
	CVornicPlacementScope scope(this);
	if (m_texturesAttributesUsed || !scope)
		return;
	// Set before the walk, and after the scope test so that a refused call changes nothing. A
	// second call would multiply the coordinates by the same scale again: a scale of 2 would end
	// as 4.
	m_texturesAttributesUsed = true;
	m_texturesAttributesReset = false;
	const unsigned int objects = TableSize(eEntityType_OBJECT);
	for (unsigned int i = 0; i < objects; ++i)
	{
		CVornic3DObject* object = Objects(i);
		CVornicMaterial* material = object != nullptr ? object->Material() : nullptr;
		if (material == nullptr)
			continue;
		// The approximation belongs to this loop and is destroyed after use; a null one is ignored
		// by UseTextureAttributesIn.
		CVornicBasicGeneralMaterial* approximation = material->ApproximateToVornicGeneralMaterial();
		UseTextureAttributesIn(object, approximation);
		if (approximation != nullptr)
			CVornicBasicMaterial::Destroy(approximation);
	}
	const unsigned int instances = TableSize(eEntityType_DOCUMENT_INSTANCE);
	for (unsigned int i = 1; i < instances; ++i)
	{
		CVornicDocumentInstance* instance = DocumentsInstances(i);
		CVornicDocument* placed = instance != nullptr ? instance->DefinitionDocument() : nullptr;
		// A document placed several times is done at its first instance; its flag makes the others
		// pass.
		if (placed != nullptr && !placed->m_texturesAttributesUsed)
			placed->UseTexturesAttributes();
	}
}

// Clears the color texture attributes of the materials here and in placed documents. The two flags
// are opposites after each pass, so a reset allows a new use and a use allows a new reset.
void CVornicDocument::ResetTexturesAttributes()
{
	CVornicPlacementScope scope(this);
	if (m_texturesAttributesReset || !scope)
		return;
	m_texturesAttributesUsed = false;
	m_texturesAttributesReset = true;
	const unsigned int materials = TableSize(eEntityType_MATERIAL);
	for (unsigned int i = 0; i < materials; ++i)
	{
		CVornicMaterial* material = Materials(i);
		CVornicBasicGeneralMaterial* general = material != nullptr ? material->BasicMaterialAsGeneralMaterial() : nullptr;
		if (general == nullptr)
			continue;
		CVornicTexture& texture = general->Texture(eTextureType_COLOR, false);
		if (!texture.IsEmpty())
			texture.ClearAttributes();
	}
	const unsigned int instances = TableSize(eEntityType_DOCUMENT_INSTANCE);
	for (unsigned int i = 1; i < instances; ++i)
	{
		CVornicDocumentInstance* instance = DocumentsInstances(i);
		CVornicDocument* placed = instance != nullptr ? instance->DefinitionDocument() : nullptr;
		if (placed != nullptr && !placed->m_texturesAttributesReset)
			placed->ResetTexturesAttributes();
	}
}

void CVornicDocument::ApplyTexturesAttributes()
{
	// The order matters: the reset clears the very scale and angle that the first call reads, so
	// the other way round the texture placement would be lost.
	UseTexturesAttributes();
	ResetTexturesAttributes();
}

void CVornicDocument::SetTexturesPath(CVornicString path)
{
	std::vector<CVornicTexture*> textures;
	ListAllReferencedTextures(textures, true, false, false);
	for (CVornicTexture* texture : textures)
		if (texture != nullptr)
			texture->SetPath(path);
}

void CVornicDocument::DeleteUnsedMaterials()
{
	const unsigned int materials = TableSize(eEntityType_MATERIAL);
	// Starts at 1 because entry 0 is the default material, which LoadIntoTablesCollection hands
	// out whether or not an object uses it.
	for (unsigned int i = 1; i < materials; ++i)
		if (CVornicMaterial* material = Materials(i); material != nullptr && material->NumberOfObjectsReferencingThisMaterial(true, true) == 0)
			material->MarkAsDeleted(true);
}

void CVornicDocument::FixMaterials()
{
	CVornicMaterialFixVisitor visitor;
	TraverseDocumentWith(visitor, this);
}

// Deletes or restores the scene as a whole; CVornicDocumentInstance calls it when the last live
// instance goes or one comes back.
void CVornicDocument::MarkAsDeleted(bool deleted)
{
	CVornicPlacementScope scope(this);
	if (!scope)
		return;
	std::vector<CVornicSceneNode*> roots;
	ListRootSceneNodes(roots);
	for (CVornicSceneNode* root : roots)
	{
		if (root == nullptr)
			continue;
		// Roots that are live now get the mark, and restoring touches marked roots alone. If A is
		// live and B was deleted on its own earlier, deletion marks A, and restoring brings back A
		// while B stays deleted.
		if (deleted && !root->IsDeleted())
		{
			root->MarkAsDeleted(true);
			root->SetDeletedByIDTraversal(true);
		}
		else if (!deleted && root->IsDeleted() && root->WasDeletedByIDTraversal())
		{
			root->MarkAsDeleted(false);
			root->SetDeletedByIDTraversal(false);
		}
	}
}

void CVornicDocument::ListAllReferencedEntities(std::set<CVornicEntity*>& entities, unsigned int typeMask) const
{
	std::vector<CVornicSceneNode*> roots;
	ListRootSceneNodes(roots);
	for (CVornicSceneNode* root : roots)
	{
		if (root == nullptr)
			continue;
		// The root is tested here, apart from the entities that its own listing adds below.
		if ((static_cast<unsigned int>(root->EntityType()) & typeMask) != 0)
			entities.insert(root);
		root->ListAllReferencedEntities(entities, typeMask);
	}
}

// In the order of discovery (roots in listing order, each followed by what lies below it), so
// that results do not depend on addresses.
void CVornicDocument::ListAllReferencedEntities(std::vector<CVornicEntity*>& entities, unsigned int typeMask) const
{
	// Shared by all roots, so an entity reached from two of them is listed once, at its first
	// place; the vector alone keeps the order.
	std::set<CVornicEntity*> found;
	std::vector<CVornicSceneNode*> roots;
	ListRootSceneNodes(roots);
	for (CVornicSceneNode* root : roots)
	{
		if (root == nullptr)
			continue;
		if ((static_cast<unsigned int>(root->EntityType()) & typeMask) != 0 && found.insert(root).second)
			entities.push_back(root);
		std::vector<CVornicEntity*> below;
		root->ListAllReferencedEntities(below, typeMask);
		for (CVornicEntity* entity : below)
			if (found.insert(entity).second)
				entities.push_back(entity);
	}
}

void CVornicDocument::LoadIntoTablesCollection(CVornicTablesCollection& collection, CVornicMatrix& matrix, std::vector<CVornicTablesCollection>* decalCollections)
{
	CVornicTablesCollector collector(collection, decalCollections);
	// The given matrix is passed in as the placement under which the document's scene is
	// collected.
	collector.TraverseDocument(this, matrix, nullptr);
	collection.SetDefaultMaterial(Materials(0));
}

} // namespace Vornic
