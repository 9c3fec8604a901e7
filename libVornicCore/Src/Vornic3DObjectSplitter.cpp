/*
 * Cuts a 3D object by a plane and arranges the resulting pieces in the scene. Both public methods
 * run the same cut, which sorts its output by side of the plane, and go on only if there is a cut
 * object and a piece on each side. Clipping then keeps the negative piece in the object's place,
 * while splitting keeps both pieces under a new group.
 */
#include "Vornic3DObjectSplitter.h"

#include "Vornic3DObject.h"
#include "VornicGeometrySplitting.h"
#include "VornicTransform.h"
#include "VornicTransformNode.h"

namespace Vornic
{

namespace
{
// Collects the outputs of one cut, so that the callers need not declare each list. It starts empty
// for every cut.
struct CutResult
{
	std::vector<CVornicSceneNode*> positiveNodes;
	std::vector<CVornicSceneNode*> negativeNodes;
	std::vector<CVornicSceneNode*> crossingNodes;
	std::vector<CVornic3DObject*> cutObjects;
	std::vector<CVornic3DObject*> positivePieces;
	std::vector<CVornic3DObject*> negativePieces;
	VornicVertexTableSizes vertexSizes;
	VornicNormalTableSizes normalSizes;
	VornicTextureTableSizes textureSizes;
};

// Pieces are made in the object's document without a parent.
void Cut(CVornic3DVertex point, CVornic3DVertex normal, CVornic3DObject* object, CutResult& result)
{
	// The plane is given in world space, so the object's local-to-world matrix goes along with it.
	CVornicGeometryAdvancedSplitter::AdvancedSplit(point, normal, object, object->LocalToWorldMatrix(false), object->Document(),
		result.positiveNodes, result.negativeNodes, result.crossingNodes, result.cutObjects, result.positivePieces, result.negativePieces,
		result.vertexSizes, result.normalSizes, result.textureSizes);
}
} // namespace

CVornic3DObject* CVornic3DObjectSplitter::Clip3DObject(CVornic3DVertex point, CVornic3DVertex normal, CVornic3DObject* object)
{
	if (object == nullptr)
		return nullptr;
	CutResult result;
	Cut(point, normal, object, result);
	// Without a piece on both sides there is nothing to clip, and the object is returned
	// unchanged, even if it lies wholly on the positive side.
	if (result.cutObjects.empty() || result.positivePieces.empty() || result.negativePieces.empty())
		return object;
	object->MarkAsDeleted(true);
	result.positivePieces.front()->MarkAsDeleted(true);
	CVornic3DObject* kept = result.negativePieces.front();
	kept->SetParent(object->Parent(false));
	return kept;
}

bool CVornic3DObjectSplitter::Split3DObject(CVornic3DVertex point, CVornic3DVertex normal, CVornic3DObject* object,
	std::vector<CVornicSceneNode*>& newNodes, std::vector<CVornic3DObject*>& positive, std::vector<CVornic3DObject*>& negative)
{
	// A null object is listed on neither side.
	if (object == nullptr)
		return false;
	CutResult result;
	Cut(point, normal, object, result);
	if (result.cutObjects.empty() || result.positivePieces.empty() || result.negativePieces.empty())
	{
		// An uncut object counts as negative unless the cut reported nodes on the positive side.
		if (result.positiveNodes.empty())
			negative.push_back(object);
		else
			positive.push_back(object);
		return false;
	}
	CVornic3DObject* first = result.positivePieces.front();
	CVornic3DObject* second = result.negativePieces.front();
	CVornicTransformNode* group = CVornicTransformNode::Create(object->Document());
	group->SetName(object->Name());
	group->SetLocalTransform(object->LocalTransform());
	group->SetParent(object->Parent(false));
	first->SetName(object->Name() + CVornicString(L"_1"));
	second->SetName(object->Name() + CVornicString(L"_2"));
	first->SetAction(object->GetAction());
	second->SetAction(object->GetAction());
	// The pieces' transforms are made in the document of the object's own transform, or in the
	// object's document if it has none.
	CVornicDocument* transformDocument = object->LocalTransform() != nullptr ? object->LocalTransform()->Document() : object->Document();
	// The pieces share the object's vertex table, which is in the object's frame: the group's
	// transform keeps them in place.
	first->SetLocalTransform(CVornicTransform::Create(transformDocument));
	second->SetLocalTransform(CVornicTransform::Create(transformDocument));
	first->SetParent(group);
	second->SetParent(group);
	// Only the group is reported as a new node; the pieces are reported by side.
	newNodes.push_back(group);
	positive.push_back(first);
	negative.push_back(second);
	return true;
}

} // namespace Vornic
